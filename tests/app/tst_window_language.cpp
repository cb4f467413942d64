// The window speaks the user's language: English for those who ask for it,
// Chinese (the language of its texts) otherwise. In English no Chinese
// character is left anywhere the operator looks: captions, hints, tooltips,
// accessible names, menus, message boxes, the port-assignment dialog, the
// watching windows and Qt's own dialogs. In Chinese the window keeps its
// words, and Qt's dialogs speak Chinese too, but a box's button stays "OK".
#include "app/app_identity.h"
#include "app/program_start.h"
#include "app/qt_message_boxes.h"
#include "app/qt_profile_dialogs.h"
#include "device/calibration_profile.h"
#include "device/parameter_write.h"
#include "device/settable_value.h"
#include "support/reply_bytes.h"
#include "support/ui_actions.h"
#include "support/window_fixture.h"
#include "ui/open_failure_text.h"
#include "ui/profile_text.h"
#include "ui/refusal_text.h"
#include "ui/traffic_log_window.h"
#include "ui/verdict_text.h"
#include "ui/window_language.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <memory>

// Lets WindowLanguage values go into QTest data columns.
Q_DECLARE_METATYPE(WindowLanguage)

namespace {

// Chinese characters and the punctuation that comes with them: CJK symbols
// and ideographs, and the full-width forms ("，", "：", "（").
bool hasChinese(const QString& text)
{
    // The ranges cover CJK radicals, symbols and ideographs, U+2E80 to U+9FFF; compatibility
    // ideographs, U+F900 to U+FAFF; and half- and full-width forms, U+FF00 to U+FFEF.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF);
    });
}

// Adds the horizontal headers of a model, then the display text and tooltip of every cell. A null
// model adds nothing.
void addModelTexts(const QAbstractItemModel* model, QStringList& texts)
{
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column)
        texts << model->headerData(column, Qt::Horizontal).toString();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            texts << index.data().toString() << index.data(Qt::ToolTipRole).toString();
        }
    }
}

void addActionTexts(const QList<QAction*>& actions, QStringList& texts)
{
    for (const QAction* action : actions)
        texts << action->text() << action->toolTip() << action->statusTip();
}

// Every text a widget and its children show or give to assistive tools.
QStringList shownTexts(const QWidget* top)
{
    // Starts from the widget itself and adds all of its descendants. For each one it gathers the
    // generic texts, then the texts particular to its type.
    QStringList texts;
    QList<const QWidget*> widgets{top};
    for (const QWidget* child : top->findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* w : widgets) {
        texts << w->windowTitle() << w->toolTip() << w->statusTip() << w->accessibleName() << w->accessibleDescription();
        addActionTexts(w->actions(), texts);
        if (const auto* label = qobject_cast<const QLabel*>(w))
            texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            texts << button->text();
        if (const auto* group = qobject_cast<const QGroupBox*>(w))
            texts << group->title();
        if (const auto* line = qobject_cast<const QLineEdit*>(w))
            texts << line->text() << line->placeholderText();
        if (const auto* box = qobject_cast<const QPlainTextEdit*>(w))
            texts << box->toPlainText();
        if (const auto* list = qobject_cast<const QComboBox*>(w))
            addModelTexts(list->model(), texts);
        if (const auto* view = qobject_cast<const QAbstractItemView*>(w))
            addModelTexts(view->model(), texts);
    }
    // Many widgets have no tooltip or name. Dropping the empty strings keeps the list to what is
    // really shown.
    texts.removeAll(QString());
    return texts;
}

QStringList chineseAmong(const QStringList& texts)
{
    QStringList chinese;
    for (const QString& text : texts) {
        if (hasChinese(text))
            chinese << text;
    }
    return chinese;
}

// Runs `look` on the modal dialog that `open` shows, then closes it.
void whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& look)
{
    bool looked = false;
    // The timer fires only once open() has entered the dialog's own event loop. At that point the
    // dialog is the active modal widget, and rejecting it lets open() return.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        // A failed check here leaves only the lambda. The looked flag then stays false, and the
        // check after open() fails the test.
        QVERIFY(dialog);
        look(dialog);
        looked = true;
        if (auto* box = qobject_cast<QDialog*>(dialog))
            box->reject();
    });
    open();
    QVERIFY(looked);
}

// Where a child started with this argument reports the language it chose.
constexpr char kReportLanguage[] = "--report-language";

// Starts as the program does, under the environment's language, and prints
// the caption of "单次" in the window it builds.
int reportLanguage(int argc, char* argv[])
{
    // Runs in a child process, so the application sees only the environment the test has set.
    QApplication app(argc, argv);
    prepareApplication();
    QWidget window;
    // Writes the caption with nothing after it, so the parent can compare the output exactly.
    QTextStream(stdout) << buildMainWindow(&window, mainWindowCaption()).comDoOnce->text();
    return 0;
}

}  // namespace

class WindowLanguageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void languageFollowsTheUsersLocale_data();
    void languageFollowsTheUsersLocale();
    void chineseWindowKeepsItsWords();
    void englishWindowShowsNoChinese();
    void englishMessageBoxesShowNoChinese();
    void everyWordingOfTheModelHasItsEnglish();
    void qtDialogsSpeakTheWindowsLanguage_data();
    void qtDialogsSpeakTheWindowsLanguage();
    void messageBoxesSayOkInBothLanguages_data();
    void messageBoxesSayOkInBothLanguages();

private:
    // Filled in initTestCase, before any test switches the language.
    QStringList m_untranslated;  // the window's texts before any language is installed
};

void WindowLanguageTest::initTestCase()
{
    // No language has been installed yet, so these are the texts exactly as the window builds
    // them.
    WindowFixture f;
    m_untranslated = shownTexts(f.window.get());
}

void WindowLanguageTest::cleanup()
{
    // Each test starts from the Chinese window, whatever the previous test installed.
    useWindowLanguage(WindowLanguage::Chinese);
}

// Each row holds space-separated NAME=value assignments for a child's environment, and the
// language expected from them.
void WindowLanguageTest::languageFollowsTheUsersLocale_data()
{
    QTest::addColumn<QString>("variables");
    QTest::addColumn<WindowLanguage>("language");
    using enum WindowLanguage;
    // The variables a user's language comes from; those not named are unset.
    QTest::newRow("none") << "" << Chinese;
    QTest::newRow("C") << "LANG=C.UTF-8" << Chinese;
    QTest::newRow("POSIX") << "LANG=POSIX" << Chinese;
    QTest::newRow("Chinese") << "LANG=zh_CN.UTF-8" << Chinese;
    QTest::newRow("English") << "LANG=en_US.UTF-8" << English;
    QTest::newRow("British English") << "LANG=en_GB.UTF-8" << English;
    QTest::newRow("German alone") << "LANG=de_DE.UTF-8" << Chinese;
    QTest::newRow("LANGUAGE wins over LANG") << "LANGUAGE=en LANG=zh_CN.UTF-8" << English;
    QTest::newRow("LANGUAGE wins over LANG, the other way") << "LANGUAGE=zh_CN LANG=en_US.UTF-8" << Chinese;
    QTest::newRow("LANGUAGE over the C locale") << "LANGUAGE=en LANG=C.UTF-8" << English;
    // Only German and English are listed, so English is chosen: the window has no German.
    QTest::newRow("German, then English") << "LANGUAGE=de:en LANG=de_DE.UTF-8" << English;
    QTest::newRow("Chinese, then English") << "LANGUAGE=zh_CN:en LANG=zh_CN.UTF-8" << Chinese;
    QTest::newRow("LC_ALL over LANG") << "LC_ALL=en_US.UTF-8 LANG=zh_CN.UTF-8" << English;
    QTest::newRow("LC_MESSAGES over LANG") << "LC_MESSAGES=en_US.UTF-8 LANG=zh_CN.UTF-8" << English;
}

// A program reads its environment once, as it starts: each row is a program
// of its own.
void WindowLanguageTest::languageFollowsTheUsersLocale()
{
    // Starts this test program again in report mode, with the four locale variables removed and
    // the row's variables put in their place. It then compares the caption the child prints.
    QFETCH(QString, variables);
    QFETCH(WindowLanguage, language);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(QString::fromLatin1(name));
    for (const QString& assignment : variables.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        environment.insert(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kReportLanguage)});
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()),
             language == WindowLanguage::English ? QStringLiteral("Once") : QStringLiteral("单次"));
}

// Qt's Chinese, installed for the Chinese window, changes none of its words.
void WindowLanguageTest::chineseWindowKeepsItsWords()
{
    useWindowLanguage(WindowLanguage::Chinese);
    WindowFixture f;
    // The texts must match the untranslated ones in number, order and wording.
    QCOMPARE(shownTexts(f.window.get()), m_untranslated);
    QVERIFY(m_untranslated.contains(QStringLiteral("批量读参数")));
}

// The window, its menus, the port-assignment dialog and both watching
// windows, with a request and its reply in them.
void WindowLanguageTest::englishWindowShowsNoChinese()
{
    // Shows the English window and performs a measurement read and a parameter read with noise in
    // front of the reply. The boxes and watching windows then hold texts built from live data.
    useWindowLanguage(WindowLanguage::English);
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    click(f.c().comDoOnce);
    f.port.receive(blockReply({2534, 4512, 100, 1013, 250, 3599}));
    click(f.c().cmdREADS[3]);
    f.port.receive(hexBytes("AA BB") + blockReply({4000}));
    QStringList texts = shownTexts(f.window.get());

    // The context menus: the port list's and those of the groups.
    emit f.c().Combo1->customContextMenuRequested({});
    for (const char* group : {"PictureShow", "Frame1", "Frame3"})
        emit f.window->findChild<QWidget*>(group)->customContextMenuRequested({});
    const QList<QMenu*> menus = f.window->findChildren<QMenu*>();
    QCOMPARE(menus.size(), 4);
    for (QMenu* menu : menus) {
        addActionTexts(menu->actions(), texts);
        menu->close();
    }

    f.window->openTrendWindow();
    f.window->openTrafficLog();
    f.window->findChild<TrafficLogWindow*>()->refresh();
    // The dialog it opens is found among the window's children by name below.
    f.window->findChild<QAction*>(QStringLiteral("mnuAssignPort"))->trigger();
    for (const char* name : {"frmTrend", "frmTrafficLog", "dlgAssignPort"}) {
        auto* opened = f.window->findChild<QWidget*>(name);
        QVERIFY2(opened, name);
        texts << shownTexts(opened);
    }

    // A lower bound, so that a collection that missed most of the window cannot pass the check for
    // Chinese.
    QVERIFY2(texts.size() > 300, qPrintable(QString::number(texts.size())));
    QVERIFY(texts.contains(QStringLiteral("Read all")));
    QVERIFY(texts.contains(QStringLiteral("Assign Serial Devices…")));
    QVERIFY2(chineseAmong(texts).isEmpty(), qPrintable(chineseAmong(texts).join(QLatin1Char('\n'))));
}

// The boxes of bad input, of the port and of the profiles, with their titles.
void WindowLanguageTest::englishMessageBoxesShowNoChinese()
{
    // Each step below is expected to raise a message box, six in all. Their texts and titles are
    // then checked for Chinese.
    useWindowLanguage(WindowLanguage::English);
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.c().txtStationID->setText(QStringLiteral("x"));
    click(f.c().comDoOnce);
    f.c().txtStationID->setText(QStringLiteral("1"));
    click(f.c().cmdCom);
    f.port.failingPorts[5] = OpenFailure::Busy;
    f.port.holders[5] = {812, QStringLiteral("brltty")};
    pickEntry(f.c().Combo1, 4);
    click(f.c().cmdCom);
    click(f.c().comDoOnce);
    f.c().txtTimerSet->setText(QStringLiteral("10"));
    click(f.c().cmdOneM);
    f.c().txtSetID[1]->setText(QStringLiteral("99"));
    click(f.c().cmdChangeID);

    QStringList texts;
    for (const RecordingMessageBoxes::Shown& box : std::as_const(f.boxes.shown))
        texts << box.text << box.title;
    QCOMPARE(f.boxes.shown.size(), 6);
    QVERIFY(texts.contains(QStringLiteral("Serial port settings saved")));
    QVERIFY2(chineseAmong(texts).isEmpty(), qPrintable(chineseAmong(texts).join(QLatin1Char('\n'))));
}

// The words the model's answers are put into, over all their cases.
void WindowLanguageTest::everyWordingOfTheModelHasItsEnglish()
{
    // Builds every text the message functions can produce, going through the cases of each
    // enumeration up to its last value. None of them may contain Chinese.
    useWindowLanguage(WindowLanguage::English);
    QStringList texts;
    for (int reason = 0; reason <= int(RefusalReason::NewAddressAboveRange); ++reason)
        texts << refusalText(RefusalReason(reason));
    const PortHolder braille{812, QStringLiteral("brltty")};
    for (int failure = 1; failure <= int(OpenFailure::ConnectTimedOut); ++failure)
        texts << openFailureText(OpenFailure(failure), braille);
    const QStringList names{"saved", "address", "parameters", "temperature.offset", "bogus", "TV0000", "reason"};
    for (int problem = 1; problem <= int(ProfileProblem::TooLarge); ++problem) {
        for (const QString& name : names) {
            ProfileRead refusal;
            refusal.problem = ProfileProblem(problem);
            refusal.name = name;
            // Cycles through the three field values as the names change.
            if (refusal.problem == ProfileProblem::BadField)
                refusal.field = ProfileField(names.indexOf(name) % 3);
            if (refusal.problem == ProfileProblem::NotWritable)
                refusal.range = settableRange(7);
            texts << profileRefusalText(refusal);
        }
    }
    texts << changeText({3, 0, 4000});
    for (int kind = 0; kind <= int(WriteVerdict::Kind::ReadBackDiffers); ++kind)
        texts << writeFailureText({WriteVerdict::Kind(kind), 3, 65534}, 7);
    for (int target = 0; target <= int(SaveTarget::Other); ++target)
        texts << saveFailureText({SaveTarget(target), QStringLiteral("No space left on device")});
    for (int kind = 0; kind <= int(ReplyVerdict::NothingAsked); ++kind) {
        for (int code = 0; code <= 12; ++code) {
            ReplyScan verdict;
            verdict.verdict = ReplyVerdict(kind);
            verdict.noiseInFront = 2;
            verdict.exceptionCode = std::uint8_t(code);
            verdict.otherAddress = 7;
            texts << verdictText(verdict);
        }
    }
    // 12 refusal reasons, 8 open failures, 9 profile problems times 7 names, 1 change, 6 write
    // verdicts, 8 save targets, and 8 reply verdicts times 13 exception codes: 202 texts in all.
    QCOMPARE(texts.size(), 12 + 8 + 9 * names.size() + 1 + 6 + 8 + 8 * 13);
    QVERIFY(texts.contains(QStringLiteral("exception 02: illegal data address, after 2 bytes of noise")));
    QVERIFY(texts.contains(QStringLiteral("Wind speed, Low voltage: 0 → 4000")));
    QVERIFY2(chineseAmong(texts).isEmpty(), qPrintable(chineseAmong(texts).join(QLatin1Char('\n'))));
}

void WindowLanguageTest::qtDialogsSpeakTheWindowsLanguage_data()
{
    QTest::addColumn<WindowLanguage>("language");
    QTest::newRow("Chinese") << WindowLanguage::Chinese;
    QTest::newRow("English") << WindowLanguage::English;
}

// The file dialog of the profiles, and the confirmation of their writes:
// Qt's words and ours, all in the window's language.
void WindowLanguageTest::qtDialogsSpeakTheWindowsLanguage()
{
    // In Chinese the dialogs must show Chinese, from both Qt and the program. In English they must
    // show none.
    QFETCH(WindowLanguage, language);
    useWindowLanguage(language);
    QWidget parent;
    QtProfileDialogs dialogs(&parent);

    QStringList buttons;
    whileModal([&] { dialogs.saveFileName(QStringLiteral("profile.json")); },
               [&](QWidget* dialog) {
                   for (const QPushButton* button : dialog->findChildren<QPushButton*>())
                       buttons << button->text();
                   if (language == WindowLanguage::English)
                       QVERIFY2(chineseAmong(shownTexts(dialog)).isEmpty(), qPrintable(chineseAmong(shownTexts(dialog)).join('\n')));
               });
    QVERIFY(!buttons.isEmpty());
    // Qt's own "Save" and "Cancel".
    QCOMPARE(!chineseAmong(buttons).isEmpty(), language == WindowLanguage::Chinese);

    // The question and the answer are punctuation only, so any Chinese in the box comes from its
    // buttons.
    whileModal([&] { dialogs.confirmWrites(QStringLiteral("?"), QStringLiteral("!")); },
               [&](QWidget* box) {
                   QCOMPARE(!chineseAmong(shownTexts(box)).isEmpty(), language == WindowLanguage::Chinese);
               });
}

void WindowLanguageTest::messageBoxesSayOkInBothLanguages_data()
{
    qtDialogsSpeakTheWindowsLanguage_data();
}

// Whatever the language, a box shows exactly one button, labelled "OK".
void WindowLanguageTest::messageBoxesSayOkInBothLanguages()
{
    QFETCH(WindowLanguage, language);
    useWindowLanguage(language);
    QtMessageBoxes boxes;
    QStringList buttons;
    whileModal([&] { boxes.show(QStringLiteral("text"), QStringLiteral("title"), MessageBoxes::Icon::Warning); },
               [&](QWidget* box) {
                   for (const QPushButton* button : box->findChildren<QPushButton*>())
                       buttons << button->text();
               });
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
}

int main(int argc, char* argv[])
{
    // A child started by languageFollowsTheUsersLocale runs report mode. It must branch before the
    // QApplication below is made, since reportLanguage makes its own.
    if (argc == 2 && qstrcmp(argv[1], kReportLanguage) == 0)
        return reportLanguage(argc, argv);
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    WindowLanguageTest test;
    // Runs the test object itself, since this file has its own main and no QTEST_MAIN.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window_language.moc"
