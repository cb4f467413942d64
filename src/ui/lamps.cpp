#include "ui/lamps.h"

#include "ui/main_window_controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QImage>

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

namespace {

// Raising a widget moves it to the end of its parent's children, so the
// lamp that comes last there is the one in front.
QLabel* frontLampIn(const QWidget* place)
{
    const QObjectList& stacked = place->children();
    for (auto it = stacked.crbegin(); it != stacked.crend(); ++it) {
        if (auto* lamp = qobject_cast<StatusLamp*>(*it))
            return lamp;
    }
    return nullptr;
}

// A lamp behind the front one is covered, and tells assistive tools so.
class LampAccessible final : public QAccessibleWidget {
public:
    explicit LampAccessible(QWidget* lamp) : QAccessibleWidget(lamp, QAccessible::Graphic) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (frontLampIn(widget()->parentWidget()) != widget())
            state.invisible = true;
        return state;
    }
};

QAccessibleInterface* lampAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(StatusLamp::staticMetaObject.className()))
        return new LampAccessible(static_cast<StatusLamp*>(object));
    return nullptr;
}

void tellAssistiveTools(QWidget* lamp, QAccessible::Event event)
{
    QAccessibleEvent shownOrHidden(lamp, event);
    QAccessible::updateAccessibility(&shownOrHidden);
}

} // namespace

StatusLamp::StatusLamp(QWidget* parent) : QLabel(parent)
{
    static const bool registered = [] {
        QAccessible::installFactory(lampAccessible);
        return true;
    }();
    Q_UNUSED(registered);
}

void bringToFront(QLabel* lamp)
{
    QLabel* before = frontLampIn(lamp->parentWidget());
    if (before == lamp)
        return;
    lamp->raise();
    tellAssistiveTools(before, QAccessible::ObjectHide);
    tellAssistiveTools(lamp, QAccessible::ObjectShow);
}

QLabel* frontLamp(const MainWindowControls& controls)
{
    return frontLampIn(controls.Picture2);
}
