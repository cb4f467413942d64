/*
 * Keeps a picture of each scroll bar look it has drawn and paints that picture again when an
 * identical look is asked for. The look is a byte key built from every option field, pixel ratio
 * and image format the style draws from. The kept path is taken only for scroll bars drawn onto a
 * QImage, moved by whole pixels, fully opaque and with SourceOver. Anything else is drawn by the
 * base style each time. The hash is emptied as a whole once it reaches kMostLooks.
 */
#include "ui/remembered_looks_style.h"

#include <QDataStream>
#include <QIODevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionSlider>

namespace {

// Everything of the option that the style draws from.
QByteArray lookOf(QStyle::ComplexControl control, const QStyleOptionSlider& bar, qreal pixelRatio,
                  QImage::Format format)
{
    QByteArray key;
    // The stream writes into key, and the order of the fields below fixes the key's layout.
    QDataStream out(&key, QIODevice::WriteOnly);
    // Any differing field gives different bytes. The palette's cacheKey stands for its colors. The
    // ratio and format keep a 2x picture from being reused at 1x.
    out << int(control) << bar.rect.size() << pixelRatio << int(format) << int(bar.state) << int(bar.direction)
        << bar.palette.cacheKey() << int(bar.subControls) << int(bar.activeSubControls) << int(bar.orientation)
        << bar.minimum << bar.maximum << bar.sliderPosition << bar.sliderValue << bar.singleStep << bar.pageStep
        << bar.upsideDown;
    return key;
}

// The image the painter ends up on: a widget's painter is redirected to its
// window's backing store.
const QImage* targetImage(QPainter* painter)
{
    // A painter without an engine has no device, and anything but an image yields null.
    const QPaintDevice* target = painter->paintEngine() ? painter->paintEngine()->paintDevice() : nullptr;
    // The devType check is what makes the static_cast to QImage valid.
    return target && target->devType() == QInternal::Image ? static_cast<const QImage*>(target) : nullptr;
}

// A picture is the same as drawing in place only on an image, moved by whole
// pixels, drawn fully opaque.
bool drawsLikeInPlace(const QPainter* painter)
{
    const QTransform moved = painter->deviceTransform();
    // A transform of at most TxTranslate excludes scaling and rotation. An offset of 10.0 passes,
    // while 10.5 would blend the picture across pixels. Default opacity and composition make the
    // picture's pixels land as drawing would.
    return moved.type() <= QTransform::TxTranslate && moved.dx() == qRound(moved.dx())
           && moved.dy() == qRound(moved.dy()) && painter->opacity() == 1.0
           && painter->compositionMode() == QPainter::CompositionMode_SourceOver;
}

}  // namespace

void RememberedLooksStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    const QImage* target = targetImage(painter);
    // Any case the picture cannot reproduce exactly goes to the base style.
    if (control != CC_ScrollBar || !bar || bar->rect.isEmpty() || !target || !drawsLikeInPlace(painter)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const qreal pixelRatio = target->devicePixelRatio();
    const QImage::Format format = target->format();
    const QByteArray look = lookOf(control, *bar, pixelRatio, format);
    // constFind looks the key up without detaching the mutable hash.
    auto kept = m_looks.constFind(look);
    if (kept == m_looks.cend()) {
        // Once the hash is full it is emptied entirely before the new picture goes in.
        if (m_looks.size() >= kMostLooks)
            m_looks.clear();
        // The image has physical size: a 14x200 rect at ratio 2 gives 28x400, and
        // setDevicePixelRatio makes it draw back at 14x200.
        QImage picture(bar->rect.size() * pixelRatio, format);
        picture.setDevicePixelRatio(pixelRatio);
        // A transparent start lets parts the style leaves unpainted show what lies beneath.
        picture.fill(Qt::transparent);
        QStyleOptionSlider atOrigin = *bar;
        // The bar is drawn at the origin, so the picture does not depend on the bar's position.
        // The position is not in the key either.
        atOrigin.rect.moveTo(0, 0);
        QPainter onPicture(&picture);
        QProxyStyle::drawComplexControl(control, &atOrigin, &onPicture, widget);
        // The painter ends before the image is stored, so the stored copy holds the finished
        // drawing.
        onPicture.end();
        kept = m_looks.insert(look, picture);
    }
    // The image's own ratio scales it back to the bar's logical rect.
    painter->drawImage(bar->rect.topLeft(), *kept);
}
