// Every caption of the main window fits its control, in Chinese and in
// English: the labels, the buttons and the groups' captions, measured in the
// control's own font against the room its style leaves for the text. A
// label's word must also stay clear of the controls stacked above it (the
// boxes that cover the ends of the request labels and the blanks of the
// address row). CTest runs this at 100 % and at 150 % (QT_SCALE_FACTOR),
// where the glyphs are laid out again for the screen's pixels.
#include "app/app_identity.h"
#include "ui/main_window_controls.h"
#include "ui/window_language.h"

#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(WindowLanguage)

namespace {

// A run of characters between blanks, and the pixels it covers: its advance
// and its ink, whichever reaches further.
struct DrawnWord {
    QString word;
    QRectF covers;
    QRectF ink;
};

// The words of a one-line text drawn with its baseline starting at `origin`.
QList<DrawnWord> drawnWords(const QString& text, const QFontMetricsF& metrics, QPointF origin)
{
    QList<DrawnWord> words;
    static const QRegularExpression kWord(QStringLiteral("\\S+"));
    for (const QRegularExpressionMatch& match : kWord.globalMatch(text)) {
        const qreal left = origin.x() + metrics.horizontalAdvance(text.left(match.capturedStart()));
        const QString word = match.captured();
        const QRectF ink = metrics.tightBoundingRect(word).translated(left, origin.y());
        const QRectF advance(left, ink.top(), metrics.horizontalAdvance(word), ink.height());
        words.append({word, ink.united(advance), ink});
    }
    return words;
}

QString describe(const QWidget* control, const QString& text, const QRectF& needs, const QRectF& room)
{
    return QStringLiteral("%1 “%2”: covers x %3–%4, y %5–%6; room x %7–%8, y %9–%10")
        .arg(control->objectName(), text)
        .arg(needs.left(), 0, 'f', 1).arg(needs.right(), 0, 'f', 1)
        .arg(needs.top(), 0, 'f', 1).arg(needs.bottom(), 0, 'f', 1)
        .arg(room.left(), 0, 'f', 1).arg(room.right(), 0, 'f', 1)
        .arg(room.top(), 0, 'f', 1).arg(room.bottom(), 0, 'f', 1);
}

// The siblings drawn above a control, in its own coordinates.
QList<QRectF> coveringSiblings(const QWidget* control)
{
    QList<QRectF> covers;
    const QObjectList siblings = control->parentWidget()->children();
    for (qsizetype i = siblings.indexOf(control) + 1; i < siblings.size(); ++i) {
        const auto* sibling = qobject_cast<const QWidget*>(siblings.at(i));
        if (sibling && !sibling->isHidden())
            covers.append(QRectF(sibling->geometry().translated(-control->pos())));
    }
    return covers;
}

// A label draws its text from the top of its contents, left or centred.
QStringList labelFaults(const QLabel* label)
{
    const QString text = label->text();
    const QFontMetricsF metrics(label->font(), label);
    const QRectF room = label->contentsRect();
    const qreal left = label->alignment() & Qt::AlignHCenter
                           ? room.left() + (room.width() - metrics.horizontalAdvance(text)) / 2
                           : room.left();
    const QList<QRectF> covers = coveringSiblings(label);
    QStringList faults;
    for (const DrawnWord& drawn : drawnWords(text, metrics, {left, room.top() + metrics.ascent()})) {
        // A box may lie on a sliver of a pixel of a glyph's box, as the
        // request boxes do on the labels after them.
        bool covered = false;
        for (const QRectF& cover : covers) {
            const QRectF shared = cover.intersected(drawn.ink);
            covered = covered || (shared.width() > 1 && shared.height() > 1);
        }
        if (!room.contains(drawn.covers) || covered)
            faults << describe(label, drawn.word, drawn.covers, room) + (covered ? " (under a control)" : "");
    }
    return faults;
}

// A button centres its text in the contents its style leaves inside the bevel.
QStringList buttonFaults(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRectF room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QFontMetricsF metrics(button->font(), button);
    const QString text = button->text();
    const QPointF origin(room.center().x() - metrics.horizontalAdvance(text) / 2,
                         room.center().y() - metrics.height() / 2 + metrics.ascent());
    QStringList faults;
    for (const DrawnWord& drawn : drawnWords(text, metrics, origin)) {
        if (!room.contains(drawn.covers))
            faults << describe(button, drawn.word, drawn.covers, room);
    }
    return faults;
}

// A group's style places its caption in the top border, inset from the left
// end; the caption must end as far from the right end.
QStringList groupFaults(const QGroupBox* group)
{
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect caption = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const QRectF room(caption.left(), 0, group->width() - 2 * caption.left(), group->height());
    const QRectF needs(caption.left(), caption.top(), QFontMetricsF(group->font(), group).horizontalAdvance(group->title()),
                       caption.height());
    if (room.contains(needs))
        return {};
    return {describe(group, group->title(), needs, room)};
}

}  // namespace

class WindowTextFitTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void captionsFitTheirControls_data();
    void captionsFitTheirControls();
};

void WindowTextFitTest::cleanup()
{
    useWindowLanguage(WindowLanguage::Chinese);
}

void WindowTextFitTest::captionsFitTheirControls_data()
{
    QTest::addColumn<WindowLanguage>("language");
    QTest::newRow("Chinese") << WindowLanguage::Chinese;
    QTest::newRow("English") << WindowLanguage::English;
}

void WindowTextFitTest::captionsFitTheirControls()
{
    QFETCH(WindowLanguage, language);
    useWindowLanguage(language);
    QWidget window;
    buildMainWindow(&window, mainWindowCaption());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The run is at the scale it was asked for.
    QCOMPARE(window.devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());

    QStringList faults;
    int measured = 0;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&window))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(control); label && !label->text().isEmpty()) {
            faults << labelFaults(label);
            ++measured;
        } else if (const auto* button = qobject_cast<const QPushButton*>(control)) {
            faults << buttonFaults(button);
            ++measured;
        } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
            faults << groupFaults(group);
            ++measured;
        }
    }
    // The groups, every label with a text and every button shown.
    QVERIFY2(measured > 90, qPrintable(QString::number(measured)));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(WindowTextFitTest)
#include "tst_window_text_fit.moc"
