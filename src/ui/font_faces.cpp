#include "ui/font_faces.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

struct FaceFallbacks {
    const char* designFace;
    QStringList faces;  // tried in order, the design face first
};

const FaceFallbacks kFallbacks[] = {
    {"宋体", {"宋体", "SimSun", "Noto Serif CJK SC", "Noto Sans CJK SC", "WenQuanYi Micro Hei"}},
    {"Perpetua Titling MT", {"Perpetua Titling MT", "DejaVu Serif", "Noto Serif", "Liberation Serif"}},
    {"Arial", {"Arial", "Liberation Sans", "DejaVu Sans", "Noto Sans"}},
};

// The window was drawn for a face whose Latin letters and blanks are half as
// wide as a Chinese character; captions such as "将地址       改为" rely on
// that, so a face with the same widths comes first.
const QStringList kWindowFaces = {"宋体", "SimSun", "Noto Sans Mono CJK SC", "Noto Sans CJK SC",
                                  "Source Han Sans SC", "WenQuanYi Micro Hei", "Noto Serif CJK SC"};

QString firstInstalled(const QStringList& faces)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString& face : faces) {
        if (installed.contains(face, Qt::CaseInsensitive))
            return face;
    }
    return {};
}

} // namespace

QString installedFace(const QString& designFace)
{
    for (const FaceFallbacks& entry : kFallbacks) {
        if (designFace == QString::fromUtf8(entry.designFace)) {
            const QString face = firstInstalled(entry.faces);
            return face.isEmpty() ? designFace : face;
        }
    }
    return designFace;
}

QFont designFont(const QString& designFace, qreal pointSize, int weight)
{
    QFont font(installedFace(designFace));
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

QFont windowDefaultFont()
{
    QFont font;
    if (const QString face = firstInstalled(kWindowFaces); !face.isEmpty())
        font.setFamily(face);
    font.setPointSize(9);
    return font;
}
