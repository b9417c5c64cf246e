#include "scene_json.h"

namespace glozmu::mesh {
namespace {

using nlohmann::ordered_json;

// One JSON character per byte: each byte is the code point of the same value.
std::string Text(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(char(c));
    } else {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

ordered_json V(const Vec3& v) { return {v.x, v.y, v.z}; }
ordered_json Q(const Quat& q) { return {q.w, q.x, q.y, q.z}; }
ordered_json T(const TexCoord& t) { return {t.u, t.v}; }
template <size_t N>
ordered_json Floats(const float (&a)[N]) {
  ordered_json out = ordered_json::array();
  for (float f : a) out.push_back(f);
  return out;
}
ordered_json M(const Mat4& m) { return Floats(m.m); }
ordered_json Box(const Vec3 (&box)[8]) {
  ordered_json out = ordered_json::array();
  for (const Vec3& v : box) out.push_back(V(v));
  return out;
}
template <typename T, typename F>
ordered_json Each(const std::vector<T>& items, F f) {
  ordered_json out = ordered_json::array();
  for (const T& item : items) out.push_back(f(item));
  return out;
}
ordered_json Track(const KeyList& list) {
  ordered_json items = ordered_json::array();
  for (int32_t i = 0; i < list.count; ++i) {
    const CurveKey& k = list.items[size_t(i)];
    items.push_back(
        {{"frame", k.frame}, {"tension", k.tension}, {"value", V(k.value)}, {"tangent", V(k.tangent)}});
  }
  return {{"capacity", list.capacity}, {"count", list.count}, {"items", items}};
}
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

ordered_json Object(const SceneObject& o) {
  ordered_json j;
  j["name"] = Text(o.name);
  j["parentName"] = Text(o.parentName);
  j["parentId"] = o.parentId;
  j["isDummy"] = o.isDummy;
  j["visible"] = o.visible;
  if (!o.isDummy) {
    j["vertexCount"] = o.vertexCount;
    j["faceCount"] = o.faceCount;
    j["vertices"] = Each(o.vertices, V);
    j["texCoords"] = Each(o.texCoords, T);
    j["normals"] = Each(o.normals, V);
    j["faces"] = Each(o.faces, [](const Face& f) { return ordered_json{f.a, f.b, f.c}; });
    j["faceFlags"] = o.faceFlags;
    j["faceNormals"] = Each(o.faceNormals, V);
    j["boundingBox"] = Box(o.boundingBox);
  }
  j["meshMatrix"] = M(o.meshMatrix);
  j["inverseMeshMatrix"] = M(o.inverseMeshMatrix);
  j["pivot"] = V(o.pivot);
  j["positionTrack"] = Track(o.positionTrack);
  j["scaleTrack"] = Track(o.scaleTrack);
  j["rotationTrack"] = Rotations(o.rotationTrack);
  j["textureMap"] = o.textureMap;
  j["blendSource"] = o.blendSource;
  j["blendDest"] = o.blendDest;
  j["toonBlendSource"] = o.toonBlendSource;
  j["toonBlendDest"] = o.toonBlendDest;
  j["textureEnvMode"] = o.textureEnvMode;
  j["surfaceAmbient"] = Floats(o.surfaceAmbient);
  j["surfaceDiffuse"] = Floats(o.surfaceDiffuse);
  j["surfaceSpecular"] = Floats(o.surfaceSpecular);
  j["surfaceShininess"] = o.surfaceShininess;
  j["flexUseBoundingBox"] = o.flexUseBoundingBox;
  return j;
}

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
          {"attractorCount", l.attractorCount}};
}

}  // namespace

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
  return {{"scene", scene},
          {"objects", Each(s.objects, Object)},
          {"cameras", Each(s.cameras, Camera)},
          {"lights", Each(s.lights, Light)}};
}

}  // namespace glozmu::mesh
