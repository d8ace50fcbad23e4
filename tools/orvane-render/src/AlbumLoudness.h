#pragma once

#include "CommandLine.h"
#include "LoudnessMeter.h"

#include <vector>

namespace render
{
// An album's loudness by ITU-R BS.1770: the gating blocks of all its tracks gated together, as
// one programme, so a quiet interlude counts as little in the album as it sounds. The tracks'
// stats must hold their gating blocks (a meter asked to keep them). -inf when no block passes the
// absolute gate.
double albumIntegratedLufs (const std::vector<const LoudnessStats*>& tracks);

// An album's loudness range by EBU Tech 3342, as a programme's is computed (loudnessRangeLu): the short-term
// loudness of all its tracks together, gated at -70 LUFS and 20 LU under their mean, from the 10th
// to the 95th percentile. The tracks' stats must hold their short-term loudness. 0 when nothing
// passes the gates.
double albumLoudnessRangeLu (const std::vector<const LoudnessStats*>& tracks);

// The figure an album lands by: its own loudness, or its loudest track's.
double albumLandingLufs (const std::vector<const LoudnessStats*>& tracks, AlbumAnchor anchor);
} // namespace render
