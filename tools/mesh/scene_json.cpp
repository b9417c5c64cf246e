/*
 * Turns a loaded Scene into one JSON tree without changing it. SceneToJson writes the scene's own
 * values, then runs Object, Camera and Light over the record lists through Each; these in turn
 * build on the small helpers for vectors, quaternions, float arrays and key lists. All of them
 * return fresh values and share no state, so they can be called in any order. The trees are
 * ordered_json, which keeps keys as they were inserted, so the order of the statements here is the
 * order of the output.
 */
#include "scene_json.h"

#include <algorithm>

namespace glozmu::mesh {
namespace {

using nlohmann::ordered_json;

// One JSON character per byte: each byte is the code point of the same value.
std::string Text(const std::string& bytes) {
  // The result is valid UTF-8 whatever the input bytes, which the JSON library needs in order to
  // print it. Byte 0xE9 becomes 0xC3 0xA9: 0xE9 >> 6 is 3, giving 0xC0 | 3, and 0xE9 & 0x3F is
  // 0x29, giving 0x80 | 0x29.
  std::string out;
  // The loop variable must be unsigned: as a signed char, a byte from 0x80 up would be negative,
  // pass the test below and be copied unchanged.
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(char(c));
    } else {
      // c >> 6 can only be 2 or 3 here, so two bytes are enough for the rest of the range.
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// A braced list becomes a JSON object only if each element is a pair that starts with a string;
// plain numbers therefore give an array.
ordered_json V(const Vec3& v) { return {v.x, v.y, v.z}; }
// The scalar part goes first, as the dump help promises.
ordered_json Q(const Quat& q) { return {q.w, q.x, q.y, q.z}; }
ordered_json T(const TexCoord& t) { return {t.u, t.v}; }
// Taking the array by reference lets the compiler deduce N, so the length cannot be passed
// wrongly.
template <size_t N>
ordered_json Floats(const float (&a)[N]) {
  ordered_json out = ordered_json::array();
  // The library stores numbers as double, so 0.1f prints as 0.10000000149011612: the exact float
  // widened, not rounded to look neat. A NaN or infinite value prints as null.
  for (float f : a) out.push_back(f);
  return out;
}
// The 16 numbers keep their order in memory; nothing is transposed.
ordered_json M(const Mat4& m) { return Floats(m.m); }
ordered_json Box(const Vec3 (&box)[8]) {
  ordered_json out = ordered_json::array();
  for (const Vec3& v : box) out.push_back(V(v));
  return out;
}
// Maps a list through f, which may be a function or a lambda. Starting from array() matters for an
// empty list: a default-constructed value would print as null instead of [].
template <typename T, typename F>
ordered_json Each(const std::vector<T>& items, F f) {
  ordered_json out = ordered_json::array();
  for (const T& item : items) out.push_back(f(item));
  return out;
}
ordered_json Corners(const Face& f) { return {f.a, f.b, f.c}; }
ordered_json Sides(const Edge& e) { return {e.first, e.second}; }
// Lists the first count keys, not everything items may hold; capacity is printed beside it as
// stored. The index is unchecked, so items must have at least count entries. A count of zero or
// less gives an empty list.
ordered_json Track(const KeyList& list) {
  ordered_json items = ordered_json::array();
  for (int32_t i = 0; i < list.count; ++i) {
    const CurveKey& k = list.items[size_t(i)];
    items.push_back(
        {{"frame", k.frame}, {"tension", k.tension}, {"value", V(k.value)}, {"tangent", V(k.tangent)}});
  }
  return {{"capacity", list.capacity}, {"count", list.count}, {"items", items}};
}
// Goes by count just as Track does, but its keys hold three quaternions in place of a tension and
// two vectors.
ordered_json Rotations(const RotationKeyList& list) {
  ordered_json items = ordered_json::array();
  for (int32_t i = 0; i < list.count; ++i) {
    const RotationKey& k = list.items[size_t(i)];
    items.push_back({{"frame", k.frame},
                     {"rotation", Q(k.rotation)},
                     {"controlIn", Q(k.controlIn)},
                     {"controlOut", Q(k.controlOut)}});
  }
  return {{"capacity", list.capacity}, {"count", list.count}, {"items", items}};
}

// Unlike Floats it keeps the element type, so flags and integers are not turned into
// floating-point numbers.
template <typename T, size_t N>
ordered_json Values(const T (&a)[N]) {
  ordered_json out = ordered_json::array();
  for (const T& v : a) out.push_back(v);
  return out;
}
ordered_json Points(const std::vector<Vec3>& points) { return Each(points, V); }
ordered_json Flex(const FlexState& f) {
  ordered_json sets = ordered_json::array();
  for (const FlexSet& set : f.sets)
    sets.push_back({{"velocities", Each(set.velocities, [](const std::array<Vec3, 2>& v) {
                       // Two arrays of three numbers are not string-led pairs, so this stays an
                       // array, [[x, y, z], [x, y, z]].
                       return ordered_json{V(v[0]), V(v[1])};
                     })},
                    {"restPositions", Points(set.restPositions)}});
  return {{"sets", sets},
          {"restLengths", f.restLengths},
          {"flexValue1", f.flexValue1},
          {"flexValue2", f.flexValue2},
          {"flexValue3Scaled", f.flexValue3Scaled},
          {"flexInverseValue4", f.flexInverseValue4},
          {"flexValue4", f.flexValue4},
          {"flexValue5", f.flexValue5},
          {"flexVector", V(f.flexVector)},
          {"flexValue9", f.flexValue9},
          {"flexValue9Squared", f.flexValue9Squared},
          {"flexValue10", f.flexValue10},
          {"segments", f.segments},
          {"baseFaces", Each(f.baseFaces, Corners)},
          {"baseNormals", Points(f.baseNormals)},
          {"baseFaceNormals", Points(f.baseFaceNormals)},
          {"baseEdges", Each(f.baseEdges, Sides)},
          {"baseVertexCount", f.baseVertexCount},
          {"baseFaceCount", f.baseFaceCount},
          {"baseEdgeCount", f.baseEdgeCount}};
}

// Every field of the record in its order, dummies included (their arrays are empty); vertex
// frames as many as are filled.
ordered_json Object(const SceneObject& o) {
  // j begins as null and becomes an object with the first key assigned. Moving one of these lines
  // moves its key in the output.
  ordered_json j;
  j["vertices"] = Points(o.vertices);
  j["texCoords"] = Each(o.texCoords, T);
  j["texCoords2"] = Each(o.texCoords2, T);
  j["tangents"] = Points(o.tangents);
  j["binormals"] = Points(o.binormals);
  j["faces"] = Each(o.faces, Corners);
  // The library converts a vector of plain values to a JSON array by itself; only the record types
  // need Each.
  j["faceFlags"] = o.faceFlags;
  j["normals"] = Points(o.normals);
  j["faceNormals"] = Points(o.faceNormals);
  j["edges"] = Each(o.edges, Sides);
  ordered_json frames = ordered_json::array(), normalFrames = ordered_json::array();
  // The clamp keeps k inside the fixed frame arrays whatever the count says. With a count of -1
  // both lists are empty, while vertexFrameCount below still prints -1.
  for (int32_t k = 0; k < std::clamp(o.vertexFrameCount, 0, kMaxVertexFrames); ++k) {
    frames.push_back(Points(o.vertexFrames[size_t(k)]));
    normalFrames.push_back(Points(o.normalFrames[size_t(k)]));
  }
  j["vertexFrames"] = frames;
  j["normalFrames"] = normalFrames;
  // The counts come from the record and are not taken from the list lengths above, so a
  // disagreement between the two shows up in the dump.
  j["vertexCount"] = o.vertexCount;
  j["vertexFrameCount"] = o.vertexFrameCount;
  j["faceCount"] = o.faceCount;
  j["edgeCount"] = o.edgeCount;
  j["textureMap"] = o.textureMap;
  j["glossMap"] = o.glossMap;
  j["envMap"] = o.envMap;
  j["blended"] = o.blended;
  j["bumpMap"] = o.bumpMap;
  j["refractMap"] = o.refractMap;
  j["toon"] = o.toon;
  j["castsShadow"] = o.castsShadow;
  j["flex"] = o.flex;
  j["fur"] = o.fur;
  j["silhouetteWidth"] = o.silhouetteWidth;
  j["silhouetteSmooth"] = o.silhouetteSmooth;
  j["toonBlendSource"] = o.toonBlendSource;
  j["toonBlendDest"] = o.toonBlendDest;
  j["blendSource"] = o.blendSource;
  j["blendDest"] = o.blendDest;
  j["refractOffset"] = Floats(o.refractOffset);
  j["refractStrength"] = o.refractStrength;
  j["bumpImage"] = o.bumpImage.size();  // its byte count
  j["bumpImageWidth"] = o.bumpImageWidth;
  j["bumpImageHeight"] = o.bumpImageHeight;
  j["envMapLinear"] = o.envMapLinear;
  j["envMapPlaneS"] = Floats(o.envMapPlaneS);
  j["envMapPlaneT"] = Floats(o.envMapPlaneT);
  // Both matrices are printed as the record holds them; the inverse is not computed here.
  j["meshMatrix"] = M(o.meshMatrix);
  j["inverseMeshMatrix"] = M(o.inverseMeshMatrix);
  j["pivot"] = V(o.pivot);
  j["positionTrack"] = Track(o.positionTrack);
  j["scaleTrack"] = Track(o.scaleTrack);
  j["rotationTrack"] = Rotations(o.rotationTrack);
  j["morphParameter"] = o.morphParameter;
  j["copyRange"] = Floats(o.copyRange);
  j["copyStep"] = Floats(o.copyStep);
  j["copyTextureScale"] = o.copyTextureScale;
  j["furState"] = V(o.furState);
  j["furGravity"] = V(o.furGravity);
  j["furLayers"] = o.furLayers;
  j["furParameters"] = Floats(o.furParameters);
  j["furLayerIndex"] = o.furLayerIndex;
  j["depthFactor"] = o.depthFactor;
  j["flexState"] = Flex(o.flexState);
  j["flexUseBoundingBox"] = o.flexUseBoundingBox;
  j["flexNone"] = o.flexNone;
  j["boxCulling"] = o.boxCulling;
  j["boundingBox"] = Box(o.boundingBox);
  j["visible"] = o.visible;
  j["shadowLightFlags"] = Values(o.shadowLightFlags);
  j["texture"] = o.texture;
  j["envTexture"] = o.envTexture;
  j["bumpTexture"] = o.bumpTexture;
  j["bumpTexture2"] = o.bumpTexture2;
  j["toonTexture"] = o.toonTexture;
  j["glossTexture"] = o.glossTexture;
  j["refractTexture"] = o.refractTexture;
  j["furTexture"] = o.furTexture;
  j["textureEnvMode"] = o.textureEnvMode;
  j["envTextureEnvMode"] = o.envTextureEnvMode;
  j["bumpTextureEnvMode"] = o.bumpTextureEnvMode;
  j["bumpTexture2EnvMode"] = o.bumpTexture2EnvMode;
  j["toonTextureEnvMode"] = o.toonTextureEnvMode;
  j["glossTextureEnvMode"] = o.glossTextureEnvMode;
  j["refractTextureEnvMode"] = o.refractTextureEnvMode;
  j["furTextureEnvMode"] = o.furTextureEnvMode;
  j["surfaceAmbient"] = Floats(o.surfaceAmbient);
  j["surfaceDiffuse"] = Floats(o.surfaceDiffuse);
  j["surfaceSpecular"] = Floats(o.surfaceSpecular);
  j["surfaceShininess"] = o.surfaceShininess;
  // Names are raw bytes from the file, so they go through Text; assigned directly, a byte from
  // 0x80 up could make dump throw.
  j["name"] = Text(o.name);
  j["parentName"] = Text(o.parentName);
  j["parentId"] = o.parentId;
  j["isDummy"] = o.isDummy;
  return j;
}

// Roll and field of view use the same KeyList as the positions, so each of their values prints as
// a vector of three numbers. The fixed position and target stand beside the tracks; neither is
// worked out from the other.
ordered_json Camera(const SceneCamera& c) {
  return {{"name", Text(c.name)},
          {"position", V(c.position)},
          {"target", V(c.target)},
          {"bank", c.bank},
          {"lens", c.lens},
          {"zScale", c.zScale},
          {"positionTrack", Track(c.positionTrack)},
          {"targetTrack", Track(c.targetTrack)},
          {"rollTrack", Track(c.rollTrack)},
          {"fovTrack", Track(c.fovTrack)}};
}

// attractorCount is the stored number, while the attractors list below shows every entry of the
// vector, whatever that count is.
ordered_json Light(const SceneLight& l) {
  return {{"name", Text(l.name)},
          {"position", V(l.position)},
          {"color", Floats(l.color)},
          {"positionTrack", Track(l.positionTrack)},
          {"flareTexture", l.flareTexture},
          {"flareTexture2", l.flareTexture2},
          {"flareEnvMode", l.flareEnvMode},
          {"flareEnvMode2", l.flareEnvMode2},
          {"flareSize", l.flareSize},
          {"flareFade", l.flareFade},
          {"pulseFrequency", l.pulseFrequency},
          {"pulseAmplitude", l.pulseAmplitude},
          {"pulsePhase", l.pulsePhase},
          {"flareVisible", l.flareVisible},
          {"screenPosition", V(l.screenPosition)},
          {"velocity", V(l.velocity)},
          {"attractorCount", l.attractorCount},
          {"attractors", Each(l.attractors, [](const std::array<float, 4>& a) {
             return ordered_json{a[0], a[1], a[2], a[3]};
           })}};
}

}  // namespace

// The counts here are the scene's own fields, whereas the lists further down follow the vectors'
// sizes. Particle systems appear as a count only.
ordered_json SceneToJson(const Scene& s) {
  ordered_json scene = {{"name", Text(s.name)},
                        {"objectCount", s.objectCount},
                        {"cameraCount", s.cameraCount},
                        {"lightCount", s.lightCount},
                        {"particleSystemCount", s.particleSystemCount},
                        {"ambientColor", Floats(s.ambientColor)},
                        {"fogColor", Floats(s.fogColor)},
                        {"fogDensity", s.fogDensity},
                        {"fogStart", s.fogStart},
                        {"fogEnd", s.fogEnd},
                        {"activeCamera", s.activeCamera},
                        {"firstKeyFrame", s.firstKeyFrame},
                        {"lastKeyFrame", s.lastKeyFrame},
                        {"shadows", s.shadows},
                        {"additiveShadows", s.additiveShadows},
                        {"lightingEnabled", s.lightingEnabled},
                        {"fogEnabled", s.fogEnabled},
                        {"shadowStrength", s.shadowStrength},
                        {"lodTerrainIndex", s.lodTerrainIndex}};
  // The four keys are always present: a scene without cameras gives "cameras": [] and a reader
  // need not test for the key.
  return {{"scene", scene},
          {"objects", Each(s.objects, Object)},
          {"cameras", Each(s.cameras, Camera)},
          {"lights", Each(s.lights, Light)}};
}

}  // namespace glozmu::mesh
