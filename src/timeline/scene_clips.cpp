/*
 * Applies the clips of the "SCENE3D" family: RENDER draws scenes, and the other commands change
 * fog, cameras, lights, particle systems, fur, copies and distortion. PerformSceneClip reads the
 * parameters through FillSlots, and the ForEach helpers then apply them to the scenes and records
 * whose names match. The changes are written into the scene table itself, so they outlast the
 * clip, and a clip that should affect a picture must come before the RENDER that draws it. Names
 * stay in ExecutorState for later clips, while the numbers start from zero in each clip.
 */
#include "timeline/scene_clips.h"

#include <algorithm>
#include <cmath>

#include "core/rounding.h"
#include "core/short_string.h"
#include "mesh/particle_setup.h"
#include "mesh/scene_table.h"
#include "mesh/terrain_table.h"
#include "render/mesh_deformers.h"
#include "render/scene_renderer.h"

namespace glozmu {
namespace {

using D = double;

// One clip can reach several scenes, as each scene whose name matches is handled. The scene name
// is compared as stored, unlike the record names below, which are upper-cased first.
template <typename Action>
void ForEachScene(const std::string& nameText, Action action) {
  for (Scene& scene : gSceneTable.scenes)
    if (NameContains(scene.name, nameText)) action(scene);
}

// Records of a scene matched by the second name against their upper-cased names.
template <typename Record, typename Action>
void ForEachNamed(std::vector<Record>& records, int32_t count, const std::string& secondName, Action action) {
  // The stored count and the vector's size may differ, so the smaller one limits the walk; a
  // negative count acts as 0.
  const size_t n = std::min(size_t(std::max(count, 0)), records.size());
  for (size_t i = 0; i < n; ++i)
    if (NameContains(UpperCaseAscii(std::string_view(records[i].name)), secondName)) action(records[i]);
}

template <typename Action>
void ForEachObject(const ExecutorState& state, Action action) {
  ForEachScene(state.nameText, [&](Scene& scene) {
    ForEachNamed(scene.objects, scene.objectCount, state.secondNameText, action);
  });
}

// The index comes from the scene's address, so the argument must be a reference into
// gSceneTable.scenes and not a copy. A terrain with a negative sceneIndex matches no scene.
bool BelongsToTerrain(const Scene& scene) {
  const size_t index = size_t(&scene - gSceneTable.scenes.data());
  return std::any_of(gTerrainTable.terrains.begin(), gTerrainTable.terrains.end(),
                     [&](const LodTerrain& t) { return t.sceneIndex >= 0 && size_t(t.sceneIndex) == index; });
}

// Each NAME renders at the moment the walk reaches it, with its own text.
void Render(const Clip& clip, const ExecutorState& state) {
  // FillSlots would keep only the last NAME, so the parameters are walked directly: a clip with
  // three NAMEs makes three rendering passes, in order. The text does not go into state.nameText,
  // so later clips do not inherit it.
  for (const ClipParameter& parameter : clip.params) {
    if (parameter.name != "NAME") continue;
    ForEachScene(parameter.text, [&](Scene& scene) {
      // Terrain scenes are drawn through their terrain.
      if (!BelongsToTerrain(scene)) RenderScene(scene, state.currentLocal, state.previousLocal);
    });
  }
}

// The defaults are what a clip applies for parameters it leaves out; without ENABLE, for example,
// the matched systems are switched off.
struct ParticleValues {
  float amount = 0, lifetime = 0, lifetimeSpread = 0, positionSpread = 0, velocitySpread = 0, size = 0;
  bool invertGrowth = false, enable = false;
  float color[3] = {0, 0, 0};
  Vec3 position, velocity, gravity;
  int32_t blendFunc = 0;
};

// The five choices match BLENDFUNC of the "GL" clips, in the same order. A choice outside 0 to 4
// keeps the factors the system has.
void SetBlendFunc(ParticleSystem& system, int32_t choice) {
  static const int32_t kFactors[5][2] = {{kBlendSrcAlpha, kBlendOneMinusSrcAlpha},
                                         {kBlendSrcAlpha, kBlendOne},
                                         {kBlendOne, kBlendOne},
                                         {kBlendDstColor, 0},
                                         {kBlendSrcAlpha, 0}};
  if (choice < 0 || choice > 4) return;
  system.blendSource = kFactors[choice][0];
  system.blendDest = kFactors[choice][1];
}

void ChangeParticleSystem(ParticleSystem& system, const ParticleValues& v) {
  system.enabled = v.enable;
  // Switching off changes nothing but the flag, so particles and settings are still there when a
  // later clip enables the system.
  if (!v.enable) return;
  std::copy(v.color, v.color + 3, system.colorSettings);
  system.acceleration = v.gravity;
  system.spawnPosition = v.position;
  system.birthVelocity = v.velocity;
  system.particleSize = v.size;
  system.lifetime = RoundToInt32(v.lifetime);
  system.lifetimeSpread = RoundToInt32(v.lifetimeSpread);
  system.positionSpread = v.positionSpread;
  system.velocitySpread = v.velocitySpread;
  system.invertGrowth = v.invertGrowth;
  SetBlendFunc(system, v.blendFunc);
  // A negative amount means no particles.
  const int32_t n = std::max(0, RoundToInt32(v.amount));
  // Particles that already exist are kept, and only added ones are spawned: going from 100 to 150
  // spawns indices 100 to 149, while going down to 40 just drops the tail. With an unchanged
  // amount nothing is respawned, so a clip performed on every frame does not restart the system.
  if (n != system.particleCount) {
    const size_t old = std::min(size_t(std::max(system.particleCount, 0)), system.particles.size());
    system.particles.resize(size_t(n));
    ParticleSettings settings;
    std::copy(v.color, v.color + 3, settings.color);
    settings.emitter = v.position;
    settings.birthVelocity = v.velocity;
    settings.positionSpread = v.positionSpread;
    settings.velocitySpread = v.velocitySpread;
    const int32_t ages = RoundToInt32(D(v.lifetime) + v.lifetimeSpread);
    // Random colour components come from [0, 1) here, whatever the negative value.
    for (size_t i = old; i < size_t(n); ++i) SpawnParticle(system.particles[i], settings, ages, false);
    system.particleCount = n;
  }
  // Runs even when the amount is unchanged, since position, velocity, gravity or lifetime may have
  // moved the bounds.
  if (system.hasBounds) ComputeParticleBounds(system);  // past its step cap only for shows of hours
}

// Length, strength and gravity are taken on each call, while layer count and laxity change only
// together and only when layers round to more than 1 and laxity is above 0.
void ChangeFur(SceneObject& o, float layers, float length, float strength, const Vec3& gravity,
               float laxity) {
  const int32_t wanted = RoundToInt32(layers);
  // The comparison with the stored values keeps a repeated clip with the same settings from
  // refilling the vertex frames and so losing the motion held in them.
  if (wanted > 1 && laxity > 0 && !(wanted == o.furLayers && laxity == o.furParameters[2])) {
    // The old frames must be emptied before furLayers and furParameters[2] change, because the
    // length of the old ring is computed from them.
    if (o.flex)
      for (int32_t k = 0, n = FurRingLength(o.furLayers, o.furParameters[2]); k < n; ++k)
        o.vertexFrames[size_t(k)] = {};
    o.furLayers = o.flex ? std::min(wanted, kMaxVertexFrames) : wanted;
    o.furParameters[2] = laxity;
    if (o.flex) {
      // The new ring starts with the current shape in every place, so no layer reads an empty
      // frame, and the index returns to its beginning.
      o.furLayerIndex = 0;
      for (int32_t k = 0, n = FurRingLength(o.furLayers, laxity); k < n; ++k)
        o.vertexFrames[size_t(k)] = o.vertices;
    }
  }
  o.furParameters[0] = length;
  o.furParameters[1] = strength;
  // Uses the stored laxity, not the argument, which may have been refused above. A stored laxity
  // of 30 gives scale 0.5, so a gravity of -2 becomes -1.
  const D scale = D(o.furParameters[2]) / 60;
  o.furGravity = Vec3{float(gravity.x * scale), float(gravity.y * scale), float(gravity.z * scale)};
}

// The shape depends on the time t alone and not on the previous frame, so jumping along the
// timeline gives the same angles as playing through. A style other than -1 to 2 leaves the
// vertices alone.
void Distort(SceneObject& o, int32_t style, D t, const float a[3], const float s[3]) {
  // Frame 0 keeps the undistorted shape. It is taken once, before the first deformation, because
  // o.vertices may hold a distorted shape on later calls.
  if (o.vertexFrameCount == 0) {
    o.vertexFrames[0] = o.vertices;
    o.normalFrames[0] = o.normals;
    o.vertexFrameCount = 1;
  }
  // Each angle grows by pi times its speed per unit of local time: AX 0.01 at time 50 gives half
  // of pi, where the sine in style 2 peaks and the bend equals SX.
  const D pi = kTimelinePi;
  // The second value of each triple pairs AZ with SY, the third AY with SZ.
  const D ax = t * pi * a[0], az = t * pi * a[2], ay = t * pi * a[1];
  // Copies the kept shape back, which ends the distortion.
  if (style == -1) {
    o.vertices = o.vertexFrames[0];
    o.normals = o.normalFrames[0];
  } else if (style == 0) {
    // The last factors swing around 1 at a tenth of the angle's speed: with SX 0.2 the first one
    // runs between 0.8 and 1.2, starting from 1 at time 0.
    WobbleObject(o, 0, float(ax), float(az), float(ay), float(1 + std::sin(0.1 * ax) * s[0]),
                 float(1 + std::sin(0.1 * az) * s[1]), float(1 + std::sin(0.1 * ay) * s[2]), 0.3f);
  } else if (style == 1) {
    // The taper values run between 0 and the S value: at time 0 the cosine is 1, so the taper is
    // at its full S value while the twist, built on the sine, is 0.
    TaperTwistObject(o, 0, float((std::cos(ax) + 1) * s[0] * 0.5), float((std::cos(az) + 1) * s[1] * 0.5),
                     float((std::cos(ay) + 1) * s[2] * 0.5), float(std::sin(ax) * pi * s[0]),
                     float(std::sin(az) * pi * s[1]), float(std::sin(ay) * pi * s[2]));
  } else if (style == 2) {
    BendObject(o, 0, float(std::sin(ax) * s[0]), float(std::sin(az) * s[1]), float(std::sin(ay) * s[2]));
  }
}

}  // namespace

void PerformSceneClip(const Track& track, const Clip& clip, ExecutorState& state) {
  const std::string& command = clip.command;
  if (command == "RENDER") {
    Render(clip, state);
  } else if (command == "FOG") {
    // These are locals, so a FOG clip sets all the fog fields each time: without ENABLE the fog
    // goes off, and a missing colour part becomes 0.
    bool enable = false;
    float c[3] = {0, 0, 0}, start = 0, end = 0, density = 0;
    const ParameterSlot slots[] = {{"NAME", SlotKind::kText, &state.nameText},
                                   {"ENABLE", SlotKind::kBoolean, &enable},
                                   {"R", SlotKind::kFloat, &c[0]},
                                   {"G", SlotKind::kFloat, &c[1]},
                                   {"B", SlotKind::kFloat, &c[2]},
                                   {"START", SlotKind::kFloat, &start},
                                   {"END", SlotKind::kFloat, &end},
                                   {"DENSITY", SlotKind::kFloat, &density}};
    FillSlots(clip, track, state, slots);
    ForEachScene(state.nameText, [&](Scene& scene) {
      scene.fogEnabled = enable;
      std::copy(c, c + 3, scene.fogColor);
      scene.fogDensity = density;
      scene.fogStart = start;
      scene.fogEnd = end;
    });
  } else if (command == "CAM") {
    float zScale = 0;
    const ParameterSlot slots[] = {{"NAME", SlotKind::kText, &state.nameText},
                                   {"CNAME", SlotKind::kText, &state.secondNameText},
                                   {"ZSCALE", SlotKind::kFloat, &zScale}};
    FillSlots(clip, track, state, slots);
    ForEachScene(state.nameText, [&](Scene& scene) {
      const size_t n = std::min(size_t(std::max(scene.cameraCount, 0)), scene.cameras.size());
      for (size_t i = 0; i < n; ++i) {
        // Cameras need the whole name to be equal, not just a match as for lights or objects. Only
        // the camera's side is upper-cased here, so CNAME must arrive in upper case. The first hit
        // wins, and without one the scene keeps its active camera.
        if (UpperCaseAscii(std::string_view(scene.cameras[i].name)) != state.secondNameText) continue;
        scene.activeCamera = int32_t(i);
        scene.cameras[i].zScale = zScale;
        break;
      }
    });
  } else if (command == "LIGHT") {
    float c[3] = {0, 0, 0}, size = 0;
    const ParameterSlot slots[] = {{"NAME", SlotKind::kText, &state.nameText},
                                   {"LNAME", SlotKind::kText, &state.secondNameText},
                                   {"R", SlotKind::kFloat, &c[0]},
                                   {"G", SlotKind::kFloat, &c[1]},
                                   {"B", SlotKind::kFloat, &c[2]},
                                   {"SIZE", SlotKind::kFloat, &size}};
    FillSlots(clip, track, state, slots);
    ForEachScene(state.nameText, [&](Scene& scene) {
      // Sets colour and flare size on each matching light; R, G, B or SIZE left out of the clip
      // writes 0.
      ForEachNamed(scene.lights, scene.lightCount, state.secondNameText, [&](SceneLight& light) {
        std::copy(c, c + 3, light.color);
        light.flareSize = size;
      });
    });
  } else if (command == "PARSYS") {
    ParticleValues v;
    const ParameterSlot slots[] = {{"NAME", SlotKind::kText, &state.nameText},
                                   {"PNAME", SlotKind::kText, &state.secondNameText},
                                   {"AMOUNT", SlotKind::kFloat, &v.amount},
                                   {"LIFETIME", SlotKind::kFloat, &v.lifetime},
                                   {"RLIFETIME", SlotKind::kFloat, &v.lifetimeSpread},
                                   {"RPOS", SlotKind::kFloat, &v.positionSpread},
                                   {"RVEC", SlotKind::kFloat, &v.velocitySpread},
                                   {"INVERTGROWTH", SlotKind::kBoolean, &v.invertGrowth},
                                   {"ENABLE", SlotKind::kBoolean, &v.enable},
                                   {"SIZE", SlotKind::kFloat, &v.size},
                                   {"R", SlotKind::kFloat, &v.color[0]},
                                   {"G", SlotKind::kFloat, &v.color[1]},
                                   {"B", SlotKind::kFloat, &v.color[2]},
                                   {"XPOS", SlotKind::kFloat, &v.position.x},
                                   {"YPOS", SlotKind::kFloat, &v.position.y},
                                   {"ZPOS", SlotKind::kFloat, &v.position.z},
                                   {"XVEC", SlotKind::kFloat, &v.velocity.x},
                                   {"YVEC", SlotKind::kFloat, &v.velocity.y},
                                   {"ZVEC", SlotKind::kFloat, &v.velocity.z},
                                   {"XGRAV", SlotKind::kFloat, &v.gravity.x},
                                   {"YGRAV", SlotKind::kFloat, &v.gravity.y},
                                   {"ZGRAV", SlotKind::kFloat, &v.gravity.z},
                                   {"BLENDFUNC", SlotKind::kInteger, &v.blendFunc}};
    FillSlots(clip, track, state, slots);
    ForEachScene(state.nameText, [&](Scene& scene) {
      ForEachNamed(scene.particleSystems, scene.particleSystemCount, state.secondNameText,
                   [&](ParticleSystem& system) { ChangeParticleSystem(system, v); });
    });
  } else if (command == "OBJ") {
    // OBJ changes no object. It only stores the two names, which later clips of the same executor
    // call use when they give none of their own.
    const ParameterSlot slots[] = {{"NAME", SlotKind::kText, &state.nameText},
                                   {"ONAME", SlotKind::kText, &state.secondNameText}};
    FillSlots(clip, track, state, slots);
  } else if (command == "FUR") {
    // A clip without LAYERS or LAXITY leaves these at 0, so ChangeFur keeps the object's layer
    // count and laxity and updates the rest.
    float layers = 0, length = 0, strength = 0, laxity = 0;
    Vec3 gravity;
    const ParameterSlot slots[] = {
        {"NAME", SlotKind::kText, &state.nameText}, {"ONAME", SlotKind::kText, &state.secondNameText},
        {"LAYERS", SlotKind::kFloat, &layers},      {"LENGTH", SlotKind::kFloat, &length},
        {"STRENGTH", SlotKind::kFloat, &strength},  {"XGRAV", SlotKind::kFloat, &gravity.x},
        {"YGRAV", SlotKind::kFloat, &gravity.y},    {"ZGRAV", SlotKind::kFloat, &gravity.z},
        {"LAXITY", SlotKind::kFloat, &laxity}};
    FillSlots(clip, track, state, slots);
    ForEachObject(state, [&](SceneObject& o) { ChangeFur(o, layers, length, strength, gravity, laxity); });
  } else if (command == "OBJCOPY") {
    float range[3] = {0, 0, 0}, offset[3] = {0, 0, 0}, textureScale = 0;
    const ParameterSlot slots[] = {
        {"NAME", SlotKind::kText, &state.nameText},   {"ONAME", SlotKind::kText, &state.secondNameText},
        {"X", SlotKind::kFloat, &range[0]},           {"Y", SlotKind::kFloat, &range[1]},
        {"Z", SlotKind::kFloat, &range[2]},           {"XOFF", SlotKind::kFloat, &offset[0]},
        {"YOFF", SlotKind::kFloat, &offset[1]},       {"ZOFF", SlotKind::kFloat, &offset[2]},
        {"TEXSCALE", SlotKind::kFloat, &textureScale}};
    FillSlots(clip, track, state, slots);
    ForEachObject(state, [&](SceneObject& o) {
      for (int axis = 0; axis < 3; ++axis) {
        o.copyRange[axis] = range[axis];
        // The step is the offset plus 1: XOFF 0 gives a step of 1, and 0.5 gives 1.5.
        o.copyStep[axis] = float(D(offset[axis]) + 1);
      }
      o.copyTextureScale = textureScale;
    });
  } else if (command == "OBJDISTORT") {
    int32_t style = 0;
    float a[3] = {0, 0, 0}, s[3] = {0, 0, 0};
    const ParameterSlot slots[] = {{"NAME", SlotKind::kText, &state.nameText},
                                   {"ONAME", SlotKind::kText, &state.secondNameText},
                                   {"STYLE", SlotKind::kInteger, &style},
                                   {"AX", SlotKind::kFloat, &a[0]},
                                   {"AY", SlotKind::kFloat, &a[1]},
                                   {"AZ", SlotKind::kFloat, &a[2]},
                                   {"SX", SlotKind::kFloat, &s[0]},
                                   {"SY", SlotKind::kFloat, &s[1]},
                                   {"SZ", SlotKind::kFloat, &s[2]}};
    FillSlots(clip, track, state, slots);
    // Uses the track's local time, so moving the track along the timeline moves the animation with
    // it.
    ForEachObject(state, [&](SceneObject& o) { Distort(o, style, D(state.currentLocal), a, s); });
  }
}

}  // namespace glozmu
