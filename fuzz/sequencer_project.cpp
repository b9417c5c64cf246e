// Project reader over arbitrary bytes: never reads outside them, keeps its counts and arrays in
// step, and every parameter it yields can be evaluated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "project/parameter_curves.h"
#include "project/sequencer_project.h"
#include "project/band_levels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glozmu;
  SequencerProject project;
  const bool complete = ReadSequencerProject({data, size}, project);
  if (project.markerCount > 0 && size_t(project.markerCount) != project.markers.size()) std::abort();
  if (project.trackCount > 0 && size_t(project.trackCount) != project.tracks.size()) std::abort();
  if (project.name.size() > 255) std::abort();
  for (int i = 0; i < kSpectrumBands; ++i) gSpectrum.levels[size_t(i)] = float(i % 7) * 0.125f;
  for (const Track& track : project.tracks) {
    if (size_t(track.clipCount) != track.clips.size() || track.layer > 255) std::abort();
    for (const Clip& clip : track.clips) {
      if (size_t(clip.paramCount) != clip.params.size() || clip.family.size() > 255) std::abort();
      for (const ClipParameter& p : clip.params) {
        const KeyList& keys = p.keys;
        if (keys.count > keys.capacity || keys.capacity > 255 || size_t(keys.capacity) != keys.items.size())
          std::abort();
        for (uint32_t t : {0u, 1u, 150u, 299u, 300u, 100000u, 0xFFFFFFFFu})
          EvaluateParameter(p, t, uint32_t(track.length));
      }
    }
  }
  // A reload takes the same bytes, and only when they hold the whole project.
  SequencerProject reloaded;
  reloaded.name = "KEPT";
  if (ReloadProject(reloaded, data, int32_t(size)) != complete) std::abort();
  if (!complete && reloaded.name != "KEPT") std::abort();
  return 0;
}
