#include "ui/lamps.h"

#include "ui/main_window_controls.h"

#include <QImage>
#include <QLabel>

#include <array>

namespace {

constexpr int kLampSize = 16;

// Which part of the lamp each pixel is: '.' outside the circle, 'o' outline,
// 's' an outline corner drawn softer, 'f' fill, 'h' the highlight.
constexpr std::array<const char*, kLampSize> kLampMask = {
    ".....soooos.....",
    "...ooffffffoo...",
    "..offffffffffo..",
    ".offffffffffffo.",
    ".offhhffffffffo.",
    "sfffhhfffffffffs",
    "offffffffffffffo",
    "offffffffffffffo",
    "offffffffffffffo",
    "offffffffffffffo",
    "sffffffffffffffs",
    ".offffffffffffo.",
    ".offffffffffffo.",
    "..offffffffffo..",
    "...ooffffffoo...",
    ".....soooos.....",
};

struct LampColours {
    QColor outside;
    QColor outline;
    QColor softOutline;
    QColor fill;
    QColor highlight;
};

const QColor kCornerGrey(212, 208, 200);

QImage drawLamp(const LampColours& colours)
{
    QImage image(kLampSize, kLampSize, QImage::Format_ARGB32);
    for (int y = 0; y < kLampSize; ++y) {
        for (int x = 0; x < kLampSize; ++x) {
            switch (kLampMask[std::size_t(y)][x]) {
            case 'o': image.setPixelColor(x, y, colours.outline); break;
            case 's': image.setPixelColor(x, y, colours.softOutline); break;
            case 'f': image.setPixelColor(x, y, colours.fill); break;
            case 'h': image.setPixelColor(x, y, colours.highlight); break;
            default: image.setPixelColor(x, y, colours.outside); break;
            }
        }
    }
    return image;
}

} // namespace

// Pixmaps need the application, so the images are kept and converted on
// each call. The red lamp has no softened corners and lets the panel show
// around it.
QPixmap redLamp()
{
    static const QImage lamp = drawLamp({Qt::transparent, Qt::black, Qt::black,
                                          QColor(255, 0, 0), Qt::white});
    return QPixmap::fromImage(lamp);
}

QPixmap yellowLamp()
{
    static const QImage lamp = drawLamp({kCornerGrey, QColor(31, 30, 0), QColor(218, 212, 170),
                                          QColor(250, 238, 2), QColor(254, 253, 223)});
    return QPixmap::fromImage(lamp);
}

QPixmap greenLamp()
{
    static const QImage lamp = drawLamp({kCornerGrey, QColor(86, 162, 2), QColor(119, 206, 27),
                                          QColor(40, 250, 2), Qt::white});
    return QPixmap::fromImage(lamp);
}

void bringToFront(QLabel* lamp)
{
    lamp->raise();
}

// Raising a widget moves it to the end of its parent's children, so the
// lamp that comes last there is the one in front.
QLabel* frontLamp(const MainWindowControls& controls)
{
    const std::array<QLabel*, 3> lamps = {controls.imgNotConnected, controls.ImgYellow,
                                          controls.imgConnected};
    const QObjectList& siblings = controls.imgNotConnected->parentWidget()->children();
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
        for (QLabel* lamp : lamps) {
            if (*it == lamp)
                return lamp;
        }
    }
    return nullptr;
}
