#pragma once

#include <QHash>
#include <QImage>
#include <QProxyStyle>

// Draws scroll bars as the application's style does, but each look only
// once: the picture is kept and shown again the next time the bar looks the
// same. The receive box's bar needs it: the style works out its gradients
// and arrows afresh every time, which costs more than the text the box
// shows, and a poll redraws it twice (a reply that wraps gives it something
// to scroll, the next request takes that away again).
class RememberedLooksStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    // Beyond this many looks the oldest are dropped; a bar has a handful.
    static constexpr int kMostLooks = 16;
    mutable QHash<QByteArray, QImage> m_looks;
};
