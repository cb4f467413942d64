/*
 * Builds the main window on a fresh QWidget for each test and checks its three status lamps:
 * sampled pixels of the red, yellow and green lamp images, where the three labels sit on Picture2,
 * and which lamp shows after a run of bringToFront calls. init rebuilds the window before every
 * test and cleanup destroys it, so each stacking row starts from the order the window was built
 * in. lampNamed turns a row's colour word into its label, so the data rows can name lamps by
 * colour.
 */
#include "ui/lamps.h"
#include "ui/main_window_controls.h"

#include <QImage>
#include <QLabel>
#include <QTest>

#include <memory>

class TestLamps : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pixels_data();
    void pixels();
    void lampsShareOnePlace();
    void stacking_data();
    void stacking();

private:
    QLabel* lampNamed(const QString& name) const;

    std::unique_ptr<QWidget> m_window;
    MainWindowControls m_controls;
};

void TestLamps::init()
{
    m_window = std::make_unique<QWidget>();
    m_controls = buildMainWindow(m_window.get(), QStringLiteral("TV4182E"));
}

void TestLamps::cleanup()
{
    m_window.reset();
}

// Any name other than "red" or "yellow" gives the green lamp, so a misspelt name in a row quietly
// means green.
QLabel* TestLamps::lampNamed(const QString& name) const
{
    if (name == "red")
        return m_controls.imgNotConnected;
    if (name == "yellow")
        return m_controls.ImgYellow;
    return m_controls.imgConnected;
}

void TestLamps::pixels_data()
{
    QTest::addColumn<QImage>("lamp");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");
    const QImage red = redLamp().toImage();
    const QImage yellow = yellowLamp().toImage();
    const QImage green = greenLamp().toImage();
    // The yellow and green images have opaque grey corners of this colour, while the red image's
    // corners are transparent.
    const QColor grey(212, 208, 200);
    QTest::newRow("red corner lets the panel through") << red << QPoint(0, 0) << QColor(Qt::transparent);
    QTest::newRow("red far corner") << red << QPoint(15, 15) << QColor(Qt::transparent);
    QTest::newRow("red centre") << red << QPoint(8, 8) << QColor(255, 0, 0);
    QTest::newRow("red outline") << red << QPoint(0, 7) << QColor(0, 0, 0);
    QTest::newRow("red highlight") << red << QPoint(4, 4) << QColor(255, 255, 255);
    QTest::newRow("yellow corner grey") << yellow << QPoint(0, 15) << grey;
    QTest::newRow("yellow centre") << yellow << QPoint(8, 8) << QColor(250, 238, 2);
    QTest::newRow("yellow outline") << yellow << QPoint(15, 7) << QColor(31, 30, 0);
    QTest::newRow("yellow soft corner") << yellow << QPoint(5, 0) << QColor(218, 212, 170);
    QTest::newRow("yellow highlight") << yellow << QPoint(5, 5) << QColor(254, 253, 223);
    QTest::newRow("green corner grey") << green << QPoint(15, 0) << grey;
    QTest::newRow("green centre") << green << QPoint(8, 8) << QColor(40, 250, 2);
    QTest::newRow("green outline") << green << QPoint(7, 15) << QColor(86, 162, 2);
    QTest::newRow("green soft corner") << green << QPoint(15, 10) << QColor(119, 206, 27);
}

void TestLamps::pixels()
{
    QFETCH(QImage, lamp);
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);
    // Every sampled point lies between 0 and 15, so a lamp image of any other size fails here
    // before its pixels are read.
    QCOMPARE(lamp.size(), QSize(16, 16));
    // A transparent expectation checks only alpha, so whatever colour values a fully transparent
    // pixel carries do not matter.
    if (colour.alpha() == 0)
        QCOMPARE(lamp.pixelColor(at).alpha(), 0);
    else
        QCOMPARE(lamp.pixelColor(at), colour);
}

// The red lamp is one pixel narrower than the two behind it.
void TestLamps::lampsShareOnePlace()
{
    QCOMPARE(m_controls.imgNotConnected->geometry(), QRect(24, 0, 15, 16));
    QCOMPARE(m_controls.ImgYellow->geometry(), QRect(24, 0, 16, 16));
    QCOMPARE(m_controls.imgConnected->geometry(), QRect(24, 0, 16, 16));
    // Each lamp must be a child of Picture2 and scale its contents, so the red lamp's
    // 16-pixel-wide image is squeezed into its 15-pixel rectangle.
    for (QLabel* lamp : {m_controls.imgNotConnected, m_controls.ImgYellow, m_controls.imgConnected}) {
        QCOMPARE(lamp->parentWidget(), m_controls.Picture2);
        QVERIFY(lamp->hasScaledContents());
    }
}

void TestLamps::stacking_data()
{
    QTest::addColumn<QStringList>("broughtForward");
    QTest::addColumn<QString>("front");
    QTest::addColumn<QColor>("seen");
    const QColor red(255, 0, 0), yellow(250, 238, 2), green(40, 250, 2);
    // The rows replay call sequences in order; "same lamp twice" checks that bringing the front
    // lamp forward again keeps it in front.
    QTest::newRow("red at creation") << QStringList{} << "red" << red;
    QTest::newRow("request sent") << QStringList{"yellow"} << "yellow" << yellow;
    QTest::newRow("reply handled") << QStringList{"yellow", "green"} << "green" << green;
    QTest::newRow("port closed again") << QStringList{"yellow", "green", "red"} << "red" << red;
    QTest::newRow("same lamp twice") << QStringList{"green", "green"} << "green" << green;
}

void TestLamps::stacking()
{
    QFETCH(QStringList, broughtForward);
    QFETCH(QString, front);
    QFETCH(QColor, seen);
    // Because init rebuilds the window, the calls start from creation order, where the red lamp is
    // in front.
    for (const QString& lamp : broughtForward)
        bringToFront(lampNamed(lamp));
    QCOMPARE(frontLamp(m_controls), lampNamed(front));

    // What the panel shows where the lamps lie.
    const QImage shown = m_controls.Picture2->grab().toImage();
    // The sample is at x = 24 + 8 = 32, y = 10, inside all three lamp rectangles, so only the
    // front lamp shows there; the expected colours are the lamps' centre pixels.
    QCOMPARE(shown.pixelColor(24 + 8, 10), seen);
}

QTEST_MAIN(TestLamps)
#include "tst_lamps.moc"
