#include <gtest/gtest.h>

#include <string>

#include "sqp_bytes.h"
#include "project/sequencer_project.h"

namespace glozmu {
namespace {

using testing::SqpBytes;
using Param = SqpBytes::Param;

// Two tracks: a keyed clip on a track of 299 frames, and an empty disabled track.
SqpBytes SampleProject() {
  SqpBytes f;
  f.Header(1.0, 10.0, "velkarin show", {0.5, 1.0}, 2);
  f.Track(2.0, 0.25, 299.0 / 60, 3, 1.5, true, 1);
  f.Clip("scene3d", "render", 2);
  Param name;
  name.name = "name";
  name.text = "city";
  f.Parameter(name);
  Param x;
  x.kind = 2;
  x.value = 7;
  x.frequency = 0.5;
  x.amplitude = 2;
  x.bias = -1;
  x.phaseDegrees = 544.1;  // where the ten-digit pi and the full one part after rounding
  x.keys = {{0, 0}, {0.5, 5}, {1.0, 10}};
  x.minimum = -3;
  x.maximum = 8.5;
  x.text = "ignored text";
  f.Parameter(x);
  f.Track(0, 0, 1, 255, 0.25, false, 0);
  return f;
}

TEST(SequencerProject, ReadsEveryFieldInFileOrder) {
  SequencerProject p;
  ASSERT_TRUE(ReadSequencerProject(SampleProject().Span(), p));
  EXPECT_EQ(p.startFrame, 60);
  EXPECT_EQ(p.endFrame, 600);
  EXPECT_EQ(p.name, "VELKARIN SHOW");
  ASSERT_EQ(p.markerCount, 2);
  EXPECT_EQ(p.markers, (std::vector<int16_t>{30, 60}));
  ASSERT_EQ(p.trackCount, 2);
  ASSERT_EQ(p.tracks.size(), 2u);

  const Track& t = p.tracks[0];
  EXPECT_EQ(t.start, 120);
  EXPECT_EQ(t.offset, 15);
  EXPECT_EQ(t.length, 299);
  EXPECT_EQ(t.layer, 3);
  EXPECT_EQ(t.speed, 1.5f);
  EXPECT_TRUE(t.enabled);
  ASSERT_EQ(t.clipCount, 1);
  const Clip& c = t.clips[0];
  EXPECT_EQ(c.family, "SCENE3D");  // lower case in the file still selects the family
  EXPECT_EQ(c.command, "RENDER");
  ASSERT_EQ(c.paramCount, 2);
  EXPECT_EQ(c.params[0].name, "NAME");
  EXPECT_EQ(c.params[0].text, "CITY");
  EXPECT_EQ(c.params[0].keys.count, 0);
  EXPECT_EQ(c.params[0].keys.capacity, 0);
  EXPECT_TRUE(c.params[0].keys.items.empty());

  const ClipParameter& x = c.params[1];
  EXPECT_EQ(x.kind, 2);
  EXPECT_EQ(x.value, 7);
  EXPECT_EQ(x.frequency, 0.5f);
  EXPECT_EQ(x.amplitude, 2);
  EXPECT_EQ(x.bias, -1);
  EXPECT_EQ(x.phase, float(544.1 * 3.1415926536 / 180));
  EXPECT_NE(x.phase, float(544.1 * 3.14159265358979323846 / 180));
  EXPECT_EQ(x.minimum, -3);
  EXPECT_EQ(x.maximum, 8.5f);
  EXPECT_EQ(x.text, "IGNORED TEXT");
  // Position 1 on a track of length 299 is local frame 300; 0.5 is frame 150.
  ASSERT_EQ(x.keys.count, 3);
  const int32_t frames[] = {0, 150, 300};
  const float values[] = {0, 5, 10};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(x.keys.items[i].frame, frames[i]);
    EXPECT_EQ(x.keys.items[i].tension, 0.5f);
    EXPECT_EQ(x.keys.items[i].value.x, values[i]);
    EXPECT_EQ(x.keys.items[i].value.y, 0);
  }
  EXPECT_EQ(x.keys.items[1].tangent.x, 5);  // (10 - 0) * 0.5
  EXPECT_EQ(x.keys.items[2].tangent.x, 0);

  const Track& empty = p.tracks[1];
  EXPECT_EQ(empty.layer, 255);
  EXPECT_FALSE(empty.enabled);
  EXPECT_EQ(empty.length, 60);
  EXPECT_EQ(empty.clipCount, 0);
  EXPECT_TRUE(empty.clips.empty());
}

TEST(SequencerProject, TimesRoundToNearestFrameTiesToEven) {
  const struct {
    double seconds;
    int32_t frame;
  } cases[] = {{0.125, 8},
               {0.375, 22},
               {0.625, 38},
               {-0.125, -8},
               {-0.375, -22},
               {1.0 / 60, 1},
               {0.0083, 0},
               {0.0084, 1},
               {3600, 216000},
               // The product in extended precision: 16.50000000000000133 and 25.49999999999999933,
               // where a double product gives 16.5 (ties to even: 16) and 25.5 (26).
               {0.275, 17},
               {0.425, 25},
               {-0.275, -17}};
  for (const auto& c : cases) {
    EXPECT_EQ(SecondsToFrames(c.seconds), c.frame) << c.seconds;
    SqpBytes f;
    f.Header(c.seconds, 0, "", {}, 0);
    SequencerProject p;
    ReadSequencerProject(f.Span(), p);
    EXPECT_EQ(p.startFrame, c.frame) << c.seconds;
  }
  // Key frames: (length + 1) * position in extended precision, also rounded to even: 7.5 -> 8,
  // 22.5 -> 22, and 0.275 of 60 frames is 16.50000000000000133 -> 17 (a double product gives 16).
  SqpBytes f;
  f.Header(0, 0, "", {}, 1).Track(0, 0, 59.0 / 60, 0, 1, true, 1).Clip("GL", "X", 1);
  Param p;
  p.kind = 1;
  p.keys = {{0.125, 1}, {0.375, 2}, {0.275, 3}, {0.9991, 4}};
  f.Parameter(p);
  SequencerProject project;
  ASSERT_TRUE(ReadSequencerProject(f.Span(), project));
  const KeyList& keys = project.tracks[0].clips[0].params[0].keys;
  ASSERT_EQ(keys.count, 4);
  EXPECT_EQ(keys.items[0].frame, 8);
  EXPECT_EQ(keys.items[1].frame, 22);
  EXPECT_EQ(keys.items[2].frame, 17);
  EXPECT_EQ(keys.items[3].frame, 60);
}

TEST(SequencerProject, LinesAreCutAt255AndReadOnAfterTheirEnd) {
  const std::string longName(300, 'a');
  SqpBytes f;
  f.Header(0, 0, longName, {}, 1).Track(0, 0, 1, 0, 1, true, 1).Clip("sprite\nx", std::string(256, 'b'), 0);
  SequencerProject p;
  ASSERT_TRUE(ReadSequencerProject(f.Span(), p));
  EXPECT_EQ(p.name, std::string(255, 'A'));
  ASSERT_EQ(p.tracks.size(), 1u);
  EXPECT_EQ(p.tracks[0].length, 60);
  ASSERT_EQ(p.tracks[0].clips.size(), 1u);
  // A line feed without a carriage return is an ordinary character.
  EXPECT_EQ(p.tracks[0].clips[0].family, "SPRITE\nX");
  EXPECT_EQ(p.tracks[0].clips[0].command, std::string(255, 'B'));
}

TEST(SequencerProject, KeysStopAfterAPositionAbove0999) {
  struct Case {
    std::vector<std::pair<double, double>> keys;
    int keyCount;
    std::vector<int32_t> frames;
  };
  const Case cases[] = {
      // The count promises more keys than the file holds after the end key; the fields after
      // the keys still line up.
      {{{0, 1}, {1.0, 2}}, 5, {0, 100}},
      {{{0.5, 1}, {0.9995, 2}}, 200, {50, 100}},
      // 0.999 itself is not above: reading goes on.
      {{{0.999, 1}, {1.0, 2}}, 2, {100, 100}},
      {{{0, 1}, {0.5, 2}}, 2, {0, 50}},
  };
  for (const Case& c : cases) {
    SqpBytes f;
    f.Header(0, 0, "", {}, 1).Track(0, 0, 99.0 / 60, 0, 1, true, 1).Clip("GL", "X", 2);
    Param p;
    p.kind = 2;
    p.keys = c.keys;
    p.keyCount = c.keyCount;
    p.minimum = -5;
    p.maximum = 5;
    p.text = "t";
    f.Parameter(p);
    Param after;
    after.name = "after";
    f.Parameter(after);
    SequencerProject project;
    ASSERT_TRUE(ReadSequencerProject(f.Span(), project)) << c.keyCount;
    const Clip& clip = project.tracks[0].clips[0];
    ASSERT_EQ(clip.params.size(), 2u);
    const ClipParameter& keyed = clip.params[0];
    ASSERT_EQ(keyed.keys.count, int32_t(c.frames.size()));
    for (size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(keyed.keys.items[i].frame, c.frames[i]);
    EXPECT_EQ(keyed.minimum, -5);
    EXPECT_EQ(keyed.maximum, 5);
    EXPECT_EQ(keyed.text, "T");
    EXPECT_EQ(clip.params[1].name, "AFTER");
  }
}

TEST(SequencerProject, CountsBelowOneAreKeptWithoutArrays) {
  SqpBytes f;
  f.Line("a").Line("b").Double(0).Line("c").Double(0).Double(2).Double(0).Line("n").Int32(-3);
  f.Int32(0).Int32(-1);
  SequencerProject p;
  ASSERT_TRUE(ReadSequencerProject(f.Span(), p));
  EXPECT_EQ(p.endFrame, 120);
  EXPECT_EQ(p.markerCount, -3);
  EXPECT_TRUE(p.markers.empty());
  EXPECT_EQ(p.trackCount, -1);
  EXPECT_TRUE(p.tracks.empty());
}

// Every field of a parameter but its text, which a cut may shorten.
void ExpectSameParameter(const ClipParameter& a, const ClipParameter& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.phase, b.phase);
  EXPECT_EQ(a.minimum, b.minimum);
  EXPECT_EQ(a.maximum, b.maximum);
  ASSERT_EQ(a.keys.count, b.keys.count);
  for (int32_t i = 0; i < a.keys.count; ++i) EXPECT_EQ(a.keys.items[i].frame, b.keys.items[i].frame);
}

TEST(SequencerProject, ShortDataGivesTheProjectReadSoFar) {
  const SqpBytes full = SampleProject();
  SequencerProject whole;
  ASSERT_TRUE(ReadSequencerProject(full.Span(), whole));
  for (size_t size = 0; size < full.bytes.size(); ++size) {
    SCOPED_TRACE(size);
    SequencerProject p;
    // The sample ends with a fixed-size item, so every cut is noticed.
    EXPECT_FALSE(ReadSequencerProject(full.Span().first(size), p));
    ASSERT_LE(p.tracks.size(), whole.tracks.size());
    EXPECT_EQ(p.trackCount, int32_t(p.tracks.size()));
    for (size_t t = 0; t < p.tracks.size(); ++t) {
      const Track& a = p.tracks[t];
      const Track& b = whole.tracks[t];
      EXPECT_EQ(a.length, b.length);
      EXPECT_EQ(a.layer, b.layer);
      EXPECT_EQ(a.clipCount, int32_t(a.clips.size()));
      ASSERT_LE(a.clips.size(), b.clips.size());
      for (size_t c = 0; c < a.clips.size(); ++c) {
        EXPECT_EQ(a.clips[c].family, b.clips[c].family);
        EXPECT_EQ(a.clips[c].paramCount, int32_t(a.clips[c].params.size()));
        ASSERT_LE(a.clips[c].params.size(), b.clips[c].params.size());
        for (size_t i = 0; i < a.clips[c].params.size(); ++i)
          ExpectSameParameter(a.clips[c].params[i], b.clips[c].params[i]);
      }
    }
  }
}

TEST(SequencerProject, HugeCountsAreBoundByTheBytes) {
  SqpBytes f;
  f.Line("a").Line("b").Double(0).Line("c").Double(0).Double(0).Double(0).Line("n").Int32(INT32_MAX);
  f.Double(1).Double(2).Double(3);
  SequencerProject p;
  EXPECT_FALSE(ReadSequencerProject(f.Span(), p));
  EXPECT_EQ(p.markerCount, 3);
  EXPECT_EQ(p.markers, (std::vector<int16_t>{60, 120, 180}));

  SqpBytes g;
  g.Header(0, 0, "", {}, INT32_MAX).Track(0, 0, 1, 0, 1, true, 255).Clip("GL", "X", 255);
  Param keyed;
  keyed.keys = {{0, 1}, {0.5, 2}};
  keyed.keyCount = 255;
  g.Parameter(keyed);
  EXPECT_FALSE(ReadSequencerProject(g.Span(), p));
  ASSERT_EQ(p.trackCount, 1);
  ASSERT_EQ(p.tracks[0].clipCount, 1);
  // The key list cannot be bigger than the bytes left could fill; the parameter, cut inside its
  // keys, is not kept.
  EXPECT_EQ(p.tracks[0].clips[0].paramCount, 0);
}

TEST(SequencerProject, ReloadReplacesOnlyWithACompleteBlock) {
  SequencerProject p;
  const SqpBytes sample = SampleProject();
  ASSERT_TRUE(ReloadProject(p, sample.bytes.data(), int32_t(sample.bytes.size())));
  ASSERT_EQ(p.tracks.size(), 2u);

  // Fewer tracks and new frames: nothing of the old tracks is left.
  SqpBytes smaller;
  smaller.Header(0.5, 2.0, "next", {}, 1).Track(0, 0, 1, 9, 2, true, 0);
  ASSERT_TRUE(ReloadProject(p, smaller.bytes.data(), int32_t(smaller.bytes.size())));
  EXPECT_EQ(p.startFrame, 30);
  EXPECT_EQ(p.endFrame, 120);
  EXPECT_EQ(p.markerCount, 0);
  EXPECT_TRUE(p.markers.empty());
  ASSERT_EQ(p.trackCount, 1);
  ASSERT_EQ(p.tracks.size(), 1u);
  EXPECT_EQ(p.tracks[0].layer, 9);
  EXPECT_TRUE(p.tracks[0].clips.empty());

  // A block that ends early, an absent one or a negative length: the project stays. The length is
  // honoured even though the bytes behind it would complete the project.
  EXPECT_FALSE(ReloadProject(p, sample.bytes.data(), int32_t(sample.bytes.size()) - 1));
  EXPECT_FALSE(ReloadProject(p, nullptr, 100));
  EXPECT_FALSE(ReloadProject(p, sample.bytes.data(), -1));
  EXPECT_FALSE(ReloadProject(p, sample.bytes.data(), 0));
  EXPECT_EQ(p.name, "NEXT");
  EXPECT_EQ(p.tracks.size(), 1u);
}

}  // namespace
}  // namespace glozmu
