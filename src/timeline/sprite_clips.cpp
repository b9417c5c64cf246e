/*
 * Turns one timeline clip into work on the sprites or pixel planes it names. Both entry points
 * compare the command text, lay out slots that point at locals and at the shared executor state,
 * let FillSlots write the clip's parameters through them, then apply the values to each entry
 * whose name matches. The name texts live in the state and outlast the call, while numbers start
 * again from zero. Sprite commands draw or change stored sprite data; plane commands rebuild
 * tables, draw, or warp and upload.
 */
#include "timeline/sprite_clips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/rounding.h"
#include "core/short_string.h"
#include "layers2d/grid_effects.h"
#include "layers2d/material_texture.h"
#include "layers2d/move_list.h"
#include "layers2d/move_list_draw.h"
#include "layers2d/move_table.h"
#include "layers2d/sprite.h"
#include "layers2d/sprite_draw.h"
#include "layers2d/warp.h"
#include "math/vector_math.h"
#include "project/band_levels.h"
#include "render/texture_updates.h"

namespace glozmu {
namespace {

template <typename Action>
void ForEachSprite(const std::string& nameText, Action action) {
  // Matches are handled in list order and by reference, so changes stay in the stored sprite. When
  // nothing matches, the clip has no effect. The action must not add or remove sprites while this
  // loop runs.
  for (Sprite& sprite : gSprites.sprites)
    if (NameContains(sprite.name, nameText)) action(sprite);
}

template <typename Action>
void ForEachPlane(const std::string& nameText, Action action) {
  for (MoveList& list : gMoveLists.lists)
    if (NameContains(list.name, nameText)) action(list);
}

// Overwrites the value of the first key alone, leaving later keys as they are. An empty list stays
// empty, so it takes nothing from the clip.
void SetFirstKey(KeyList& list, float x, float y, float z) {
  if (list.count > 0) list.items[0].value = Vec3{x, y, z};
}

void RenderSprite(Sprite& sprite, uint32_t frame, bool depth, int32_t style, int32_t patterns, float speed,
                  float scaling) {
  const uint32_t count = uint32_t(patterns);
  // Styles 2 and 3 share the tiled drawing and differ only in its last flag; a style outside 0 to
  // 4 draws nothing.
  if (style == 0) DrawSpriteQuad(sprite, frame, depth);
  if (style == 1) DrawSpriteGrid(sprite, frame, depth);
  if (style == 2 || style == 3) DrawSpriteTiled(sprite, frame, depth, count, style == 3);
  if (style == 4) DrawSpriteDisc(sprite, frame, depth, count, speed, scaling);
}

}  // namespace

void PerformSpriteClip(const Track& track, const Clip& clip, ExecutorState& state) {
  const uint32_t local = uint32_t(state.currentLocal);
  const std::string& command = clip.command;
  if (command == "RENDER") {
    bool depth = false;
    int32_t style = 0, patterns = 0;
    float speed = 0, scaling = 0;
    // The slots hold addresses of the locals above, so FillSlots must run before those or
    // state.nameText are used.
    const ParameterSlot slots[] = {
        {"NAME", SlotKind::kText, &state.nameText}, {"DEPTH", SlotKind::kBoolean, &depth},
        {"STYLE", SlotKind::kInteger, &style},      {"PATTERNS", SlotKind::kInteger, &patterns},
        {"SPEED", SlotKind::kFloat, &speed},        {"SCALING", SlotKind::kFloat, &scaling}};
    FillSlots(clip, track, state, slots);
    ForEachSprite(state.nameText,
                  [&](Sprite& s) { RenderSprite(s, local, depth, style, patterns, speed, scaling); });
  } else if (command == "ANIMATE") {
    float x = 0, y = 0, dx = 0, dy = 0, rot = 0;
    const ParameterSlot slots[] = {{"NAME", SlotKind::kText, &state.nameText},
                                   {"X", SlotKind::kFloat, &x},
                                   {"Y", SlotKind::kFloat, &y},
                                   {"DX", SlotKind::kFloat, &dx},
                                   {"DY", SlotKind::kFloat, &dy},
                                   {"ROT", SlotKind::kFloat, &rot}};
    FillSlots(clip, track, state, slots);
    // ROT counts full turns: 0.25 becomes 90 degrees. X is stretched, so 0.5 becomes about 0.667,
    // while Y passes unscaled.
    const float px = float(double(x) * 1.3333), angle = float(double(rot) * 360);
    ForEachSprite(state.nameText, [&](Sprite& s) {
      // Size is a plain field but position is a key list, so a sprite without position keys still
      // takes the new size. The angle travels as the key's third component.
      s.width = dx;
      s.height = dy;
      SetFirstKey(s.position, px, y, angle);
    });
  } else if (command == "COLOR1" || command == "COLOR2") {
    const bool first = command == "COLOR1";
    float c[6] = {0, 0, 0, 0, 0, 0};
    const ParameterSlot slots[] = {
        {"NAME", SlotKind::kText, &state.nameText},     {first ? "R1" : "R3", SlotKind::kFloat, &c[0]},
        {first ? "G1" : "G3", SlotKind::kFloat, &c[1]}, {first ? "B1" : "B3", SlotKind::kFloat, &c[2]},
        {first ? "R2" : "R4", SlotKind::kFloat, &c[3]}, {first ? "G2" : "G4", SlotKind::kFloat, &c[4]},
        {first ? "B2" : "B4", SlotKind::kFloat, &c[5]}};
    FillSlots(clip, track, state, slots);
    // COLOR1 fills corners 0 and 1 from R1 to B2, COLOR2 corners 2 and 3 from R3 to B4, so
    // recolouring all four takes both commands.
    const size_t corner = first ? 0 : 2;
    ForEachSprite(state.nameText, [&](Sprite& s) {
      SetFirstKey(s.cornerColours[corner], c[0], c[1], c[2]);
      SetFirstKey(s.cornerColours[corner + 1], c[3], c[4], c[5]);
    });
  } else if (command == "STATE") {
    bool flipX = false, flipY = false;
    const ParameterSlot slots[] = {{"NAME", SlotKind::kText, &state.nameText},
                                   {"FLIPX", SlotKind::kBoolean, &flipX},
                                   {"FLIPY", SlotKind::kBoolean, &flipY}};
    FillSlots(clip, track, state, slots);
    // Both flags are assigned, so one left at false clears an earlier mirroring.
    ForEachSprite(state.nameText, [&](Sprite& s) {
      s.mirrorX = flipX;
      s.mirrorY = flipY;
    });
  } else if (command == "EXPLODE") {
    // A paused or repeated frame must not move the cells: nothing at all happens then.
    if (state.currentLocal <= state.previousLocal) return;
    float v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    const ParameterSlot slots[] = {{"NAME", SlotKind::kText, &state.nameText},
                                   {"STRENGTH", SlotKind::kFloat, &v[0]},
                                   {"X", SlotKind::kFloat, &v[1]},
                                   {"Y", SlotKind::kFloat, &v[2]},
                                   {"ROT", SlotKind::kFloat, &v[3]},
                                   {"GX", SlotKind::kFloat, &v[4]},
                                   {"GY", SlotKind::kFloat, &v[5]},
                                   {"ROTDAMP", SlotKind::kFloat, &v[6]},
                                   {"XYDAMP", SlotKind::kFloat, &v[7]}};
    FillSlots(clip, track, state, slots);
    // The early return above guarantees a positive difference, so the unsigned cast cannot wrap.
    // Going from 40 to 43 gives 3 steps: the effect is told how much time passed, not how many
    // frames were drawn.
    const uint32_t steps = uint32_t(state.currentLocal - state.previousLocal);
    ForEachSprite(state.nameText, [&](Sprite& s) {
      ExplodeSprite(s, steps, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    });
  } else if (command == "EXTENDED") {
    int32_t style = 0;
    float v[7] = {0, 0, 0, 0, 0, 0, 0};
    const ParameterSlot slots[] = {{"NAME", SlotKind::kText, &state.nameText},
                                   {"STYLE", SlotKind::kInteger, &style},
                                   {"X", SlotKind::kFloat, &v[0]},
                                   {"Y", SlotKind::kFloat, &v[1]},
                                   {"R", SlotKind::kFloat, &v[2]},
                                   {"G", SlotKind::kFloat, &v[3]},
                                   {"B", SlotKind::kFloat, &v[4]},
                                   {"A", SlotKind::kFloat, &v[5]},
                                   {"SPEED", SlotKind::kFloat, &v[6]}};
    FillSlots(clip, track, state, slots);
    ForEachSprite(state.nameText, [&](Sprite& s) {
      ExtendedSpriteEffect(s, local, style, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    });
  } else if (command == "MATERIAL") {
    std::string material, env;
    const ParameterSlot slots[] = {{"NAME", SlotKind::kText, &state.nameText},
                                   {"MATERIALN", SlotKind::kText, &material},
                                   {"ENV", SlotKind::kText, &env}};
    FillSlots(clip, track, state, slots);
    ForEachSprite(state.nameText, [&](Sprite& s) {
      // The current texture goes in with the material name and the returned one replaces it. An
      // ENV other than these two exact texts keeps the sprite's present mode.
      s.texture = MaterialTexture(material, s.texture);
      if (env == "MODULATE") s.textureMode = GL_MODULATE;
      if (env == "REPLACE") s.textureMode = GL_REPLACE;
    });
  }
}

void PerformMoveListClip(const Track& track, const Clip& clip, ExecutorState& state) {
  const std::string& command = clip.command;
  if (command == "RENDER") {
    // NAME2 is a second name like CNAME or ONAME: its last text carries on to later clips.
    const std::string& second = state.secondNameText;
    float speed = 0;
    const ParameterSlot slots[] = {{"NAME", SlotKind::kText, &state.nameText},
                                   {"NAME2", SlotKind::kText, &state.secondNameText},
                                   {"SPEED", SlotKind::kFloat, &speed}};
    // The reference named second looks into the state, so after this call it shows the text just
    // filled in, not the earlier one.
    FillSlots(clip, track, state, slots);
    // The sine swings between -1 and 1, so t runs from 0 to 32767. With speed 0.001, local time
    // 500 reaches the peak and 1500 falls to 0.
    const int32_t t = RoundToInt32(16383.5 * (1 + std::sin(kTimelinePi * state.currentLocal * speed)));
    ForEachPlane(state.nameText, [&](MoveList& list) {
      // Equal names warp the plane from itself through its own tableB; a different name takes both
      // the source and tableA from that other plane.
      if (second == state.nameText) {
        WarpMoveList(list, list, list.tableB, t);
      } else if (const MoveList* other = FindMoveListNamed(second)) {
        WarpMoveList(list, *other, other->tableA, t);
      }
      // The upload runs even when the second name finds no plane; the buffer then goes out without
      // a new warp.
      UploadTextureRect(list.currentBuffer.data(), int32_t(list.width), int32_t(list.height), list.texture);
    });
  } else if (command == "REFRESH") {
    float amount = 0, scaling = 0, rot = 0;
    bool mode = false;
    const ParameterSlot slots[] = {{"NAME", SlotKind::kText, &state.nameText},
                                   {"AMOUNT", SlotKind::kFloat, &amount},
                                   {"SCALING", SlotKind::kFloat, &scaling},
                                   {"ROT", SlotKind::kFloat, &rot},
                                   {"MODE", SlotKind::kBoolean, &mode}};
    FillSlots(clip, track, state, slots);
    ForEachPlane(state.nameText, [&](MoveList& list) {
      // The count is unsigned: a negative amount (a curve overshooting below 0) wraps to a huge
      // count, which is the rest of the table, so the table finishes and the tables exchange now.
      const int32_t count = RoundToInt32(double(list.width * list.height) * amount);
      // AMOUNT is the share of the table to compute in this call: on a 256 by 256 plane, 0.25 asks
      // for 16384 entries.
      ComputeMoveTable(list, uint32_t(count), rot, scaling, mode);
    });
  } else if (command == "RENDER2PIC") {
    int32_t amount = 0, style = 0;
    float speed = 0;
    const ParameterSlot slots[] = {{"NAME", SlotKind::kText, &state.nameText},
                                   {"AMOUNT", SlotKind::kInteger, &amount},
                                   {"SPEED", SlotKind::kFloat, &speed},
                                   {"STYLE", SlotKind::kInteger, &style}};
    FillSlots(clip, track, state, slots);
    ForEachPlane(state.nameText, [&](MoveList& list) {
      // AMOUNT is a whole number here, not the fraction that REFRESH takes. This branch makes no
      // upload call itself; the RENDER command does.
      DrawMoveListStyle(list, uint32_t(state.currentLocal), style, amount, speed, gSpectrum.levels);
    });
  }
}

}  // namespace glozmu
