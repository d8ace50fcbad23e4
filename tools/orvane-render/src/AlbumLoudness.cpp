#include "AlbumLoudness.h"

#include <algorithm>

namespace render
{
double albumIntegratedLufs (const std::vector<const LoudnessStats*>& tracks)
{
    std::vector<GatingBlock> blocks;
    for (const auto* track : tracks)
        blocks.insert (blocks.end(), track->gatingBlocks.begin(), track->gatingBlocks.end());
    return GatedLoudness::integratedLufs (blocks);
}

double albumLoudnessRangeLu (const std::vector<const LoudnessStats*>& tracks)
{
    std::vector<float> shortTerms;
    for (const auto* track : tracks)
        shortTerms.insert (shortTerms.end(), track->shortTermLufs.begin(), track->shortTermLufs.end());
    return loudnessRangeLu (shortTerms);
}

double albumLandingLufs (const std::vector<const LoudnessStats*>& tracks, AlbumAnchor anchor)
{
    if (anchor == AlbumAnchor::album)
        return albumIntegratedLufs (tracks);
    auto loudest = -HUGE_VAL;
    for (const auto* track : tracks)
        loudest = std::max (loudest, track->integratedLufs);
    return loudest;
}
} // namespace render
