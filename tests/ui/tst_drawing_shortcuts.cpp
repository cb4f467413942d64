// The window takes shortcuts to draw less each poll; none may change a pixel.
#include "protocol/hex_text.h"
#include "ui/font_faces.h"
#include "ui/layout_table.h"
#include "ui/main_window_controls.h"

#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

#include <memory>

namespace {

// A text drawn as a label or a text box draws it: in the control's font,
// from the top left, wrapping at the control's width.
QImage drawn(const QString& text, QFont font, QFont::StyleStrategy strategy, int width)
{
    font.setStyleStrategy(strategy);
    QImage image(width, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return image;
}

QString everyByteAsHex()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(char(value));
    return replyHexText(bytes);
}

}  // namespace

class TestDrawingShortcuts : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void textNeedsNoShaping_data();
    void textNeedsNoShaping();
    void chineseOfLatinFaceFromWindowFace();
    void valueBoxesKeepShaping();
    void receiveBarPaintsEveryPixel_data();
    void receiveBarPaintsEveryPixel();
    void rememberedBarLooksDrawnAfresh_data();
    void rememberedBarLooksDrawnAfresh();

private:
    QScrollBar* receiveBarShowing(const QString& text);

    std::unique_ptr<QWidget> m_window;
    MainWindowControls m_controls;
};

void TestDrawingShortcuts::init()
{
    m_window = std::make_unique<QWidget>();
    m_controls = buildMainWindow(m_window.get(), QStringLiteral("TV4182E"));
}

void TestDrawingShortcuts::cleanup()
{
    m_window.reset();
}

// The receive box's bar with the window on screen and `text` in the box;
// nullptr when the window never showed.
QScrollBar* TestDrawingShortcuts::receiveBarShowing(const QString& text)
{
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    m_controls.txtState->setPlainText(text);
    QCoreApplication::sendPostedEvents();
    return m_controls.txtState->verticalScrollBar();
}

// The window's controls skip text shaping; in the faces the window found on
// this machine, every text they show must come out the same.
void TestDrawingShortcuts::textNeedsNoShaping_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("txtState: every byte as hex") << "txtState" << everyByteAsHex();
    QTest::newRow("lblCounter: counts") << "lblCounter" << "0 1 9 10 99 100 999 1000 9999 10000 65535";
    QTest::newRow("lblErrCounter: counts") << "lblErrCounter" << "2147483647 1234567890";
    // Every control skips it, in the window's face or a design face, but
    // the value boxes (typed Latin kerns in theirs): the captions and
    // default texts, the values the decoders write, every printable ASCII
    // pair an operator may type in the window's face.
    QString asciiPairs;
    for (char16_t first = 0x21; first < 0x7f; ++first) {
        for (char16_t second = 0x20; second < 0x7f; ++second) {
            asciiPairs += QChar(first);
            asciiPairs += QChar(second);
        }
        asciiPairs += QChar(' ');
    }
    const QString values = QStringLiteral("0 -32768 32768 -327.68 25.34 45.12 12340 1013.0 2.50 359.9 6.5535 0.0000 65535");
    for (const LayoutRow& row : mainWindowLayout()) {
        if (!row.text.isEmpty() && row.look != ControlLook::ValueBox)
            QTest::newRow(qPrintable(row.name + ": " + row.text)) << row.name << row.text;
        if (row.kind == ControlKind::TextBox && row.look != ControlLook::ValueBox)
            QTest::newRow(qPrintable(row.name + ": values")) << row.name << values;
    }
    QTest::newRow("txtCommand: ASCII pairs") << "txtCommand" << asciiPairs;
}

// Chinese in a Latin design face comes from the window's own face, so the
// quantity names load no CJK face of their own.
void TestDrawingShortcuts::chineseOfLatinFaceFromWindowFace()
{
    const QWidget* label = m_window->findChild<QWidget*>(QStringLiteral("lblDanWei(9)"));
    QVERIFY(label);
    QTextLayout layout(QStringLiteral("风速 m/s"), label->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families += run.rawFont().familyName();
    QVERIFY2(families.contains(windowFace()), qPrintable(families.join(", ")));
    families.removeDuplicates();
    QCOMPARE(families.size(), 2);
}

// Typed Latin kerns in the value boxes' face only when shaped; the window's
// own font, which skips it, must not pass down to them.
void TestDrawingShortcuts::valueBoxesKeepShaping()
{
    const QWidget* box = m_window->findChild<QWidget*>(QStringLiteral("txtValue(0)"));
    QVERIFY(box);
    QCOMPARE(box->font().styleStrategy(), QFont::PreferDefault);
}

void TestDrawingShortcuts::textNeedsNoShaping()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    const QWidget* widget = m_window->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(widget->font().styleStrategy(), QFont::PreferNoShaping);
    const int width = qMax(widget->width(), 200);
    QCOMPARE(drawn(text, widget->font(), QFont::PreferNoShaping, width),
             drawn(text, widget->font(), QFont::PreferDefault, width));
}

// The receive box's scroll bar promises to paint all of itself, so nothing
// under it is repainted; a pixel it left out would show stale contents.
void TestDrawingShortcuts::receiveBarPaintsEveryPixel_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty: nothing to scroll") << QString();
    QTest::newRow("a reply that wraps: something to scroll") << everyByteAsHex();
}

void TestDrawingShortcuts::rememberedBarLooksDrawnAfresh_data()
{
    receiveBarPaintsEveryPixel_data();
}

void TestDrawingShortcuts::receiveBarPaintsEveryPixel()
{
    QFETCH(QString, text);
    QScrollBar* bar = receiveBarShowing(text);
    QVERIFY(bar);
    QVERIFY(bar->testAttribute(Qt::WA_OpaquePaintEvent));
    QCOMPARE(bar->maximum() > 0, !text.isEmpty());

    const QColor unpainted(255, 0, 255);
    QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(unpainted);
    bar->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(image.pixelColor(x, y) != unpainted, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
}

// The bar's style draws each look once, into a picture shown again later;
// the picture must be what drawing it afresh gives. Grabbing into a pixmap
// draws afresh, since only images take pictures.
void TestDrawingShortcuts::rememberedBarLooksDrawnAfresh()
{
    QFETCH(QString, text);
    QScrollBar* bar = receiveBarShowing(text);
    QVERIFY(bar);

    const QImage afresh = bar->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int time = 0; time < 2; ++time) {
        QImage remembered(bar->size(), QImage::Format_ARGB32_Premultiplied);
        remembered.fill(Qt::white);
        bar->render(&remembered, QPoint(), QRegion(), QWidget::RenderFlags());
        QCOMPARE(remembered, afresh);
    }
}

QTEST_MAIN(TestDrawingShortcuts)
#include "tst_drawing_shortcuts.moc"
