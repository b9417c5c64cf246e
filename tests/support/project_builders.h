// Sequencer projects written in a test: constant and text parameters, clips, tracks and projects
// as the loader would leave them (counts filled in), for the executor and the clip families.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "project/sequencer_project.h"

namespace glozmu::testing {

inline ClipParameter Number(const char* name, float value) {
  ClipParameter parameter;
  parameter.name = name;
  parameter.kind = kParameterConstant;
  parameter.value = value;
  parameter.minimum = -1e30f;
  parameter.maximum = 1e30f;
  return parameter;
}

inline ClipParameter Text(const char* name, const char* text) {
  ClipParameter parameter;
  parameter.name = name;
  parameter.text = text;
  return parameter;
}

inline Clip MakeClip(const char* family, const char* command, std::vector<ClipParameter> params) {
  Clip clip;
  clip.family = family;
  clip.command = command;
  clip.paramCount = int32_t(params.size());
  clip.params = std::move(params);
  return clip;
}

inline Track MakeTrack(int32_t layer, int32_t start, int32_t length, std::vector<Clip> clips) {
  Track track;
  track.layer = layer;
  track.start = start;
  track.length = length;
  track.speed = 1.0f;
  track.enabled = true;
  track.clipCount = int32_t(clips.size());
  track.clips = std::move(clips);
  return track;
}

inline SequencerProject MakeProject(std::vector<Track> tracks, int32_t endFrame = 100) {
  SequencerProject project;
  project.endFrame = endFrame;
  project.trackCount = int32_t(tracks.size());
  project.tracks = std::move(tracks);
  return project;
}

}  // namespace glozmu::testing
