#pragma once

// The rack look in one include: palette and finish, typefaces, the drawing kit, the look-and-feel,
// the faceplate and the image-cached painting helper.
#include "Art.h"
#include "CachedPainting.h"
#include "FontOptions.h"
#include "Fonts.h"
#include "HxLookAndFeel.h"
#include "Paint.h"
#include "PaintHardware.h"
#include "Palette.h"
#include "RackPanel.h"
