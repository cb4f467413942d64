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

// Every text the window shows comes out the same without text shaping in
// its faces (Latin, digits and Chinese need none; scripts that do are still
// shaped), and shaping copies each face's layout tables into memory, a few
// hundred KB a CJK face.
void skipShaping(QFont& font)
{
    font.setStyleStrategy(QFont::PreferNoShaping);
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

QFont designFont(const QString& designFace, qreal pointSize, int weight, TextShaping shaping)
{
    QFont font;
    // Chinese that a design face lacks (the quantity names in a Latin face)
    // comes from the window's own face, which is loaded anyway. Left to the
    // system, the fallback depends on the locale, and each CJK face costs
    // about 2.5 MB (its tables, its pages of the collection).
    font.setFamilies({installedFace(designFace), windowFace()});
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Weight(weight));
    if (shaping == TextShaping::Skip)
        skipShaping(font);
    else
        font.setStyleStrategy(QFont::PreferDefault);  // not the window's, which skips it
    return font;
}

QFont windowDefaultFont()
{
    QFont font;
    font.setFamily(windowFace());
    font.setPointSize(9);
    skipShaping(font);
    return font;
}

QString windowFace()
{
    const QString face = firstInstalled(kWindowFaces);
    return face.isEmpty() ? QFont().family() : face;
}
