/*
 * Turns a loaded sequencer project into two JSON shapes, and compiles the second one back into the
 * bytes of a project file. ProjectToJson keeps the model's own frame numbers, while
 * ProjectToSource converts frames to seconds, key frames to positions and phases to degrees,
 * picking short decimals that convert back to the same value. BuildProjectFile goes the other way:
 * a SourceObject around each JSON object checks its fields, and a FileWriter appends them. The
 * written bytes carry no field names, so the order of the write calls is the format. A mistake
 * leaves through Fail as a SourceError, so no partial file is returned.
 */
#include "project_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace glozmu::sqp {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Floats as the shortest decimal that reads back to the same float (0.3, not 0.30000001...).
// JSON has no infinities or NaN: those become strings.
ordered_json Real(float f) {
  if (std::isnan(f)) return "nan";
  if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
  char text[32];
  // The shortest form of a float takes far fewer than 32 characters, which leaves room for the
  // terminator that strtod needs.
  const auto end = std::to_chars(text, text + sizeof text, f).ptr;
  *end = 0;
  // Read back as a double, the text "0.3" gives a JSON number that prints as 0.3; converting the
  // float directly would print the digits of its binary value.
  return std::strtod(text, nullptr);
}

// Texts in a project file are bytes (the editor writes accented letters as single bytes): JSON
// shows byte b as the character U+00bb, the way ISO-8859-1 maps them, so that every byte comes back.
ordered_json JsonText(std::string_view bytes) {
  std::string text;
  // The bytes are taken as unsigned, since a negative char would pass the 0x80 test and be copied
  // as it is, which is not valid UTF-8.
  for (const unsigned char b : bytes) {
    if (b < 0x80) {
      text += char(b);
    } else {
      // From 0x80 up a byte needs two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
      // 0xA9. TextBytes undoes exactly this.
      text += char(0xC0 | b >> 6);
      text += char(0x80 | (b & 0x3F));
    }
  }
  return text;
}

ordered_json Triple(const Vec3& v) { return ordered_json::array({Real(v.x), Real(v.y), Real(v.z)}); }

// Reads count entries from items, so count must not exceed what items holds. An empty list gives
// [] rather than null, because out starts as an array.
ordered_json KeysToJson(const KeyList& keys) {
  ordered_json out = ordered_json::array();
  for (int32_t i = 0; i < keys.count; ++i) {
    const CurveKey& k = keys.items[size_t(i)];
    out.push_back({{"frame", k.frame},
                   {"tension", Real(k.tension)},
                   {"value", Triple(k.value)},
                   {"tangent", Triple(k.tangent)}});
  }
  return out;
}

// The fields of both forms; they differ in the phase's unit and the form of the keys.
ordered_json ParameterObject(const ClipParameter& p, ordered_json phase, ordered_json keys) {
  // A braced list whose entries are pairs starting with a string becomes a JSON object, and
  // ordered_json keeps the fields in the order written here.
  return {{"name", JsonText(p.name)},       {"kind", p.kind},
          {"value", Real(p.value)},         {"frequency", Real(p.frequency)},
          {"amplitude", Real(p.amplitude)}, {"bias", Real(p.bias)},
          {"phase", std::move(phase)},      {"minimum", Real(p.minimum)},
          {"maximum", Real(p.maximum)},     {"text", JsonText(p.text)},
          {"keys", std::move(keys)}};
}

// Times stay in frames and the phase stays in the model's unit, so nothing is rounded.
// TrackToSource is the counterpart that converts them.
ordered_json TrackToJson(const Track& t) {
  ordered_json clips = ordered_json::array();
  for (const Clip& c : t.clips) {
    ordered_json params = ordered_json::array();
    for (const ClipParameter& p : c.params)
      params.push_back(ParameterObject(p, Real(p.phase), KeysToJson(p.keys)));
    clips.push_back(
        {{"family", JsonText(c.family)}, {"command", JsonText(c.command)}, {"params", std::move(params)}});
  }
  return {{"start", t.start},       {"length", t.length},   {"offset", t.offset},       {"layer", t.layer},
          {"speed", Real(t.speed)}, {"enabled", t.enabled}, {"clips", std::move(clips)}};
}

// --- source form ---------------------------------------------------------------------------

struct FileWriter {
  // The file built so far; the methods below append to its end and do not go back to patch earlier
  // bytes.
  std::string bytes;
  void Line(std::string_view text) {
    bytes += text;
    bytes += "\r\n";
  }
  void Int32(int32_t v) {
    // Shifting puts the low byte first whatever the machine's byte order: 300 becomes 2C 01 00 00.
    // The cast to unsigned makes negative values come out as their two's complement bytes.
    for (int i = 0; i < 4; ++i) bytes += char(uint32_t(v) >> (8 * i) & 0xFF);
  }
  void Double(double v) {
    // Copies the bit pattern, so the exact double is stored, and then writes it low byte first
    // like Int32.
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) bytes += char(bits >> (8 * i) & 0xFF);
  }
  void Byte(uint8_t v) { bytes += char(v); }
};

// An empty path stands for the whole document, and the message then gets no prefix. Being
// noreturn, it lets Kind and TextBytes end a branch here without returning a value.
[[noreturn]] void Fail(const std::string& path, const std::string& message) {
  throw SourceError(path.empty() ? message : path + ": " + message);
}

// The bytes of a JSON text (valid UTF-8: the parser checks it); refuses a character above U+00FF.
std::string TextBytes(std::string_view text, const std::string& where) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char lead = uint8_t(text[i]);
    if (lead < 0x80) {
      bytes += char(lead);
    } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < text.size()) {
      // C2 and C3 are the lead bytes of U+0080 to U+00FF. C3 A9 gives 3 << 6 | 0x29 = 0xE9; the
      // ++i steps over the second byte.
      bytes += char((lead & 0x03) << 6 | (uint8_t(text[++i]) & 0x3F));
    } else {
      // Decode the whole character for the message.
      const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
      // E2 82 AC starts with 2, then becomes 0x82 and 0x20AC, so the message names U+20AC.
      uint32_t code = lead & (0x7F >> length);
      for (int k = 1; k < length && i + 1 < text.size(); ++k) code = code << 6 | (uint8_t(text[++i]) & 0x3F);
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", unsigned(code));
      Fail(where, std::string("the character ") + name +
                      " is not a byte: texts hold one byte a character, U+0000 to U+00FF");
    }
  }
  return bytes;
}

// An object of the source with the fields it may have; every lookup names its path in errors.
struct SourceObject {
  // A reference, not a copy: the JSON value must outlive this object.
  const json& object;
  std::string path;

  SourceObject(const json& o, std::string where, std::initializer_list<std::string_view> allowed)
      : object(o), path(std::move(where)) {
    // Tested before anything else, because the lookups below rely on having an object.
    if (!o.is_object()) Fail(path, "expected an object");
    // Fields are optional and fall back to defaults, so a misspelt name would go unnoticed without
    // this check. A new field must be added to the caller's list as well as read.
    for (const auto& item : o.items()) {
      bool known = false;
      for (std::string_view name : allowed) known = known || item.key() == name;
      if (!known) Fail(path, "unknown field \"" + item.key() + "\"");
    }
  }
  std::string Where(std::string_view key) const {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
  }
  // Returns nullptr for a missing field, which callers turn into their default. A field that is
  // present with the value null is not missing: it reaches the type checks and is refused.
  const json* Find(std::string_view key) const {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  }
  double Number(std::string_view key, double fallback) const {
    const json* v = Find(key);
    if (v == nullptr) return fallback;
    return CheckedNumber(*v, Where(key));
  }
  static double CheckedNumber(const json& v, const std::string& where) {
    // The type test must come first: get<double> on a string would throw the JSON library's own
    // exception, without the field's path.
    if (!v.is_number() || !std::isfinite(v.get<double>())) Fail(where, "expected a finite number");
    return v.get<double>();
  }
  // The player keeps these as 32-bit floats: a double past their range would come back infinite.
  static double CheckedReal(double v, float asRead, const std::string& where) {
    // asRead serves only this test; the caller gets its double back unrounded. For example, 1e39
    // is finite as a double but above the largest float, about 3.4e38, so it is refused.
    if (!std::isfinite(asRead)) Fail(where, "expected a number within the 32-bit float range");
    return v;
  }
  double Real(std::string_view key, double fallback) const {
    const double v = Number(key, fallback);
    return CheckedReal(v, float(v), Where(key));
  }
  int32_t Integer(std::string_view key, int32_t fallback, int32_t low, int32_t high) const {
    const json* v = Find(key);
    if (v == nullptr) return fallback;
    // The range is compared in 64 bits before narrowing, so 4294967296 is refused instead of
    // wrapping to 0. A number written as 1.0 is a float in JSON and is refused too.
    if (!v->is_number_integer() || v->get<int64_t>() < low || v->get<int64_t>() > high)
      Fail(Where(key), "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return int32_t(v->get<int64_t>());
  }
  bool Flag(std::string_view key, bool fallback) const {
    const json* v = Find(key);
    if (v == nullptr) return fallback;
    if (!v->is_boolean()) Fail(Where(key), "expected true or false");
    return v->get<bool>();
  }
  // A text line of the file: a carriage return would end it early.
  std::string Text(std::string_view key) const {
    const json* v = Find(key);
    if (v == nullptr) return std::string();
    if (!v->is_string()) Fail(Where(key), "expected a string");
    const std::string text = TextBytes(v->get<std::string>(), Where(key));
    // Checked on the converted bytes, since those are what FileWriter::Line ends with a carriage
    // return and line feed.
    if (text.find('\r') != std::string::npos) Fail(Where(key), "a carriage return cannot be part of a line");
    return text;
  }
  // An array of at most `most` items (the file stores its count in one byte or 32 bits).
  const json& List(std::string_view key, size_t most) const {
    // A missing list is returned by reference like a present one, so the empty array has to
    // outlive the call.
    static const json empty = json::array();
    const json* v = Find(key);
    if (v == nullptr) return empty;
    if (!v->is_array()) Fail(Where(key), "expected an array");
    // Callers cast the size to the width of the stored count and rely on this limit: 256 keys
    // would otherwise be written as a count of 0.
    if (v->size() > most) Fail(Where(key), "more than " + std::to_string(most) + " entries");
    return *v;
  }
};

// Builds paths such as tracks[0].clips[2] by nesting: the result of one call is the path of the
// next. An empty path gives just tracks[0].
std::string Index(const std::string& path, std::string_view key, size_t i) {
  return (path.empty() ? std::string(key) : path + "." + std::string(key)) + "[" + std::to_string(i) + "]";
}

// Takes a name, matched with its exact case, or a raw number, so that kinds without a name can
// still be written. ParameterObject outputs the number.
uint8_t Kind(const SourceObject& p) {
  const json* v = p.Find("kind");
  if (v == nullptr) return kParameterConstant;
  if (v->is_string()) {
    static const std::pair<std::string_view, uint8_t> names[] = {{"constant", kParameterConstant},
                                                                 {"linear", kParameterLinear},
                                                                 {"spline", kParameterSpline},
                                                                 {"sine", kParameterSine},
                                                                 {"spectrum", kParameterSpectrum}};
    for (const auto& [name, kind] : names)
      if (v->get<std::string>() == name) return kind;
    Fail(p.Where("kind"), "expected constant, linear, spline, sine, spectrum or a number from 0 to 255");
  }
  // The field is known to be present here, so the fallback is not used; Integer refuses other JSON
  // types and values that do not fit the byte.
  return uint8_t(p.Integer("kind", 0, 0, 255));
}

// Checks and writes in one pass, in file order: name, kind, the numbers, the counted keys, the two
// limits and the text. Moving a line here changes the file's layout.
void WriteParameter(FileWriter& w, const json& source, const std::string& path) {
  const SourceObject p(source, path,
                       {"name", "kind", "value", "frequency", "amplitude", "bias", "phase", "keys", "minimum",
                        "maximum", "text"});
  w.Line(p.Text("name"));
  w.Byte(Kind(p));
  w.Double(p.Real("value", 0));
  w.Double(p.Real("frequency", 0));
  w.Double(p.Real("amplitude", 0));
  w.Double(p.Real("bias", 0));
  const double phase = p.Number("phase", 0);
  // The file receives the phase in degrees; the conversion is done only to see whether its float
  // result is finite.
  w.Double(SourceObject::CheckedReal(phase, PhaseFromDegrees(phase), p.Where("phase")));
  const json& keys = p.List("keys", 255);
  w.Byte(uint8_t(keys.size()));
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string where = Index(path, "keys", i);
    if (!keys[i].is_array() || keys[i].size() != 2) Fail(where, "expected [position, value]");
    const double position = SourceObject::CheckedNumber(keys[i][0], where);
    // The player stops reading keys after one above 0.999: later keys would be misread.
    if (position > 0.999 && i + 1 < keys.size())
      Fail(where, "only the last key may lie above position 0.999");
    w.Double(position);
    const double value = SourceObject::CheckedNumber(keys[i][1], where);
    w.Double(SourceObject::CheckedReal(value, float(value), where));
  }
  // Missing limits default to a very wide range, unlike the numbers above, which default to 0.
  w.Double(p.Real("minimum", -1e30));
  w.Double(p.Real("maximum", 1e30));
  w.Line(p.Text("text"));
}

void WriteTrack(FileWriter& w, const json& source, const std::string& path) {
  const SourceObject t(source, path,
                       {"name", "start", "offset", "length", "layer", "speed", "enabled", "clips"});
  w.Line(t.Text("name"));
  // This zero, like the two zero bytes after the layer, has no source field; it keeps the
  // following fields at their places.
  w.Int32(0);
  w.Double(t.Number("start", 0));
  w.Double(t.Number("offset", 0));
  w.Double(t.Number("length", 0));
  w.Byte(uint8_t(t.Integer("layer", 0, 0, 255)));
  w.Byte(0);
  w.Byte(0);
  w.Double(t.Real("speed", 1));
  w.Byte(t.Flag("enabled", true) ? 1 : 0);
  const json& clips = t.List("clips", 255);
  // The cast loses nothing, because List has refused more than 255 entries.
  w.Byte(uint8_t(clips.size()));
  for (size_t i = 0; i < clips.size(); ++i) {
    const std::string where = Index(path, "clips", i);
    const SourceObject c(clips[i], where, {"family", "command", "params"});
    w.Line(c.Text("family"));
    w.Line(c.Text("command"));
    const json& params = c.List("params", 255);
    w.Byte(uint8_t(params.size()));
    for (size_t k = 0; k < params.size(); ++k) WriteParameter(w, params[k], Index(where, "params", k));
  }
}

// The shortest decimal near x that the player converts to what `fits` wants (0.3 rather than
// 0.29900332225913623), or x itself.
template <class Fits>
double Shortest(double x, Fits fits) {
  // Seventeen significant digits identify any double, so the last try is x itself. Falling out of
  // the loop therefore means that not even x fits, and a caller that needs a fit must test the
  // result, as KeyPosition does.
  for (int digits = 1; digits <= 17; ++digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, x);
    const double d = std::strtod(text, nullptr);
    if (fits(d)) return d;
  }
  return x;
}

double Seconds(int32_t frames) {
  // Frames run at 60 a second. For frame 100 the tries are 2, 1.7, 1.67 and so on, ending at the
  // first that SecondsToFrames maps to 100.
  return Shortest(frames / 60.0, [&](double s) { return SecondsToFrames(s) == frames; });
}

// Only the last key may lie above 0.999: the player stops reading keys there.
double KeyPosition(int32_t frame, int32_t length, bool last, const std::string& where) {
  // Widened to 64 bits so that adding 1 cannot overflow. Frame 30 in a length of 99 gives 30 / 100
  // = 0.3; a length of -1 gives 0 and is kept out of the division.
  const double frames = double(int64_t(length) + 1);
  double position = frames == 0 ? 0 : frame / frames;
  if (!last && position > 0.999) position = 0.999;
  // The limit is tested again on the shortened decimal, since rounding can pass it: 0.9988 to one
  // digit is 1. A position cut to 0.999 must still convert to the wanted frame, or the error below
  // is raised.
  const auto fits = [&](double p) { return KeyPositionToFrame(p, length) == frame && (last || p <= 0.999); };
  position = Shortest(position, fits);
  if (!fits(position))
    Fail(where, "local frame " + std::to_string(frame) + " cannot be written back as a key position");
  return position;
}

ordered_json Degrees(float phase) {
  // NaN does not compare equal to itself, so the search below could not match it; Real writes it,
  // and the infinities, as text.
  if (!std::isfinite(phase)) return Real(phase);
  return Shortest(double(phase) * 180 / kTimelinePi, [&](double d) { return PhaseFromDegrees(d) == phase; });
}

// Needs the track's length because a key's position is a fraction of it. Of each key only the
// frame and the x of its value are carried over; tension and tangent have no place in the source
// form.
ordered_json ParameterToSource(const ClipParameter& p, int32_t length, const std::string& where) {
  ordered_json keys = ordered_json::array();
  for (int32_t i = 0; i < p.keys.count; ++i) {
    const CurveKey& k = p.keys.items[size_t(i)];
    const double position =
        KeyPosition(k.frame, length, i + 1 == p.keys.count, Index(where, "keys", size_t(i)));
    // A number in first place makes this pair an array, [position, value], which is the shape
    // WriteParameter expects.
    keys.push_back({position, Real(k.value.x)});
  }
  return ParameterObject(p, Degrees(p.phase), std::move(keys));
}

// The path is passed down only for errors, so that a key that cannot be converted is reported as
// tracks[0].clips[2].params[1].keys[3].
ordered_json TrackToSource(const Track& t, const std::string& where) {
  ordered_json clips = ordered_json::array();
  for (size_t c = 0; c < t.clips.size(); ++c) {
    ordered_json params = ordered_json::array();
    for (size_t i = 0; i < t.clips[c].params.size(); ++i)
      params.push_back(
          ParameterToSource(t.clips[c].params[i], t.length, Index(Index(where, "clips", c), "params", i)));
    clips.push_back({{"family", JsonText(t.clips[c].family)},
                     {"command", JsonText(t.clips[c].command)},
                     {"params", std::move(params)}});
  }
  return {{"start", Seconds(t.start)}, {"offset", Seconds(t.offset)}, {"length", Seconds(t.length)},
          {"layer", t.layer},          {"speed", Real(t.speed)},      {"enabled", t.enabled},
          {"clips", std::move(clips)}};
}

}  // namespace

// The field names here must match those BuildProjectFile allows, or its output would be refused as
// having unknown fields.
ordered_json ProjectToSource(const SequencerProject& project) {
  ordered_json markers = ordered_json::array();
  for (int16_t m : project.markers) markers.push_back(Seconds(m));
  ordered_json tracks = ordered_json::array();
  for (size_t i = 0; i < project.tracks.size(); ++i)
    tracks.push_back(TrackToSource(project.tracks[i], Index("", "tracks", i)));
  return {{"start", Seconds(project.startFrame)},
          {"end", Seconds(project.endFrame)},
          {"name", JsonText(project.name)},
          {"markers", std::move(markers)},
          {"tracks", std::move(tracks)}};
}

// markerCount and trackCount come from the model's own fields, not from the lists' sizes, so a
// difference between them shows.
ordered_json ProjectToJson(const SequencerProject& project) {
  ordered_json tracks = ordered_json::array();
  for (const Track& t : project.tracks) tracks.push_back(TrackToJson(t));
  return {{"startFrame", project.startFrame}, {"endFrame", project.endFrame},
          {"name", JsonText(project.name)},   {"markerCount", project.markerCount},
          {"markers", project.markers},       {"trackCount", project.trackCount},
          {"tracks", std::move(tracks)}};
}

std::string BuildProjectFile(const json& source) {
  // The root has an empty path, so its fields appear in errors as plain names such as markers.
  const SourceObject s(source, "", {"start", "end", "name", "markers", "tracks"});
  FileWriter w;
  w.Line("glozmu-sqp");
  w.Line("");
  w.Double(s.Number("start", 0));
  w.Line("");
  w.Double(0);
  w.Double(s.Number("end", 0));
  w.Double(0);
  w.Line(s.Text("name"));
  // The count is stored as a signed 32-bit number, which sets the limit here and for the tracks.
  const json& markers = s.List("markers", INT32_MAX);
  w.Int32(int32_t(markers.size()));
  for (size_t i = 0; i < markers.size(); ++i)
    w.Double(SourceObject::CheckedNumber(markers[i], Index("", "markers", i)));
  // A fixed zero between the markers and the track count; dropping it would shift the tracks by
  // four bytes.
  w.Int32(0);
  const json& tracks = s.List("tracks", INT32_MAX);
  w.Int32(int32_t(tracks.size()));
  for (size_t i = 0; i < tracks.size(); ++i) WriteTrack(w, tracks[i], Index("", "tracks", i));
  return w.bytes;
}

}  // namespace glozmu::sqp
