#pragma once

// The filter each effect kind runs, by the kind as stored (1 to 35): the one table the effect
// tests check the entries' filters and the chain's runs against, and the filter tests the
// filters made by name.

#include <QString>
#include <QStringList>

// An empty name for a kind that runs no filter of its own: 3 (the tint is laid on by the
// effects chain itself), 23 (passes the picture unchanged) and kinds the program does not
// know.
inline QString effectFilterName(qint64 kind)
{
    static const QStringList names = {
        "CIColorInvert",
        "CISepiaTone",
        "",
        "CIColorPosterize",
        "CICircleSplashDistortion",
        "CICrystallize",
        "CIEdgeWork",
        "CIBumpDistortion",
        "CIDotScreen",
        "CINoiseReduction",
        "CIMotionBlur",
        "CIZoomBlur",
        "CICircularWrap",
        "CIHoleDistortion",
        "CIPinchDistortion",
        "CITwirlDistortion",
        "CIVortexDistortion",
        "CIPointillize",
        "CIPixellate",
        "CIBloom",
        "CIGloom",
        "CIEdges",
        "",
        "CIGaussianBlur",
        "CIOpTile",
        "CIKaleidoscope",
        "CITriangleTile",
        "CICircularScreen",
        "CIStarShineGenerator",
        "CILenticularHaloGenerator",
        "CIWhitePointAdjust",
        "CIPerspectiveTransform",
        "CIBlendWithMask",
        "CIBlendWithMask",
        "CIBlendWithMask",
    };
    return names.value(qsizetype(kind - 1));
}

// The last kind the table knows.
inline constexpr qint64 lastEffectKind = 35;
