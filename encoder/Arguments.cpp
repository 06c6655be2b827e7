/*
 * Turns an argument vector into a Request in two passes. ParseArguments first finds the output
 * flag, which separates the inputs from the options, then hands each option/value pair to Parser.
 * Parser fills the Request and notes which groups were given. Finish checks the combinations only
 * after every option has been seen, because whether an option is allowed can depend on an encoder
 * given later. Numbers go through Whole and ParseRatio, which accept only plain digits within
 * bounds, so any malformed or out-of-range value throws ArgumentError with a one-line reason.
 */
#include "encoder/Arguments.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "encoder/Failure.h"

namespace vuvide::encoder {
namespace {

// Every option takes exactly one value. This list also decides where the output name ends in
// ParseArguments.
const char* const kOptions[] = {"-ovc",      "-oac",   "-lavcopts", "-lameopts", "-x264encopts",
                                "-channels", "-srate", "-vf",       "-ofps"};

// MEncoder's -x264encopts keys that profiles use, and libx264's names for them.
struct X264Key {
  const char* mencoder;
  const char* libx264;
};
// Keys not listed here are refused. Only "keyint" is renamed (to "g"), and "bitrate" is handled
// apart from this table.
constexpr X264Key kX264Keys[] = {{"crf", "crf"},   {"qp", "qp"},           {"preset", "preset"},
                                 {"tune", "tune"}, {"profile", "profile"}, {"level", "level"},
                                 {"keyint", "g"}};

bool IsOption(std::string_view arg) {
  return std::find(std::begin(kOptions), std::end(kOptions), arg) != std::end(kOptions);
}

// A whole decimal number, digits only, within [low, high].
std::optional<int64_t> Whole(std::string_view text, int64_t low, int64_t high) {
  int64_t value = 0;
  // Checking for digits first rules out the signs, blanks and other text that from_chars alone
  // would treat differently.
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value too large for int64 fails through error. Leading zeros pass: Whole("0300", 1, 1000)
  // gives 300.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// "30", "29.97", "30000/1001", "16/9", "1.7778": a positive ratio.
std::optional<Ratio> ParseRatio(std::string_view text) {
  const auto slash = text.find('/');
  if (slash != std::string_view::npos) {
    // Both sides must lie in 1 to 1,000,000. "32/18" reduces to 16/9, and "1/2/3" fails because
    // "2/3" is not digits.
    auto num = Whole(text.substr(0, slash), 1, 1'000'000);
    auto den = Whole(text.substr(slash + 1), 1, 1'000'000);
    if (!num || !den) return std::nullopt;
    const int64_t common = std::gcd(*num, *den);
    return Ratio{*num / common, *den / common};
  }
  const auto point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // At most six decimals keeps den at or below 1,000,000 and num at or below about 10^12, well
  // inside int64.
  if (fraction.size() > 6) return std::nullopt;
  // ".5" is allowed: an empty whole part before a fraction reads as 0.
  auto w =
      whole.empty() && !fraction.empty() ? std::optional<int64_t>(0) : Whole(whole, 0, 1'000'000);
  auto f = fraction.empty() ? std::optional<int64_t>(0) : Whole(fraction, 0, 999'999);
  // "30." is refused because it has a point but no fraction; an empty text fails inside Whole.
  if (!w || !f || (point != std::string_view::npos && fraction.empty())) return std::nullopt;
  int64_t den = 1;
  // "29.97" gives den 100 and num 2997, already in lowest terms; "1.50" gives 150/100, which
  // reduces to 3/2.
  for (size_t i = 0; i < fraction.size(); ++i) den *= 10;
  const int64_t num = *w * den + *f;
  // "0" and "0.000" are refused because the ratio must be positive.
  if (num <= 0) return std::nullopt;
  const int64_t common = std::gcd(num, den);
  return Ratio{num / common, den / common};
}

std::vector<std::string_view> SplitColons(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t colon = text.find(':', start);
    // With colon at npos, substr takes the rest. "a::b" gives "a", "" and "b", and an empty text
    // gives one empty part.
    parts.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) return parts;
    start = colon + 1;
  }
}

// MEncoder takes a bitrate below 16001 as kbit/s and anything larger as bit/s.
int64_t MencoderBitrate(int64_t value) {
  // 800 becomes 800,000 bit/s, while 16001 stays 16,001 bit/s.
  return value <= 16000 ? value * 1000 : value;
}

class Parser {
 public:
  explicit Parser(Request& request) : r_(request) {}

  void Option(const std::string& name, const std::string& value) {
    // Every option except the two encoder choices sets this flag, which Finish uses to refuse a
    // copy that carries other options.
    if (name != "-ovc" && name != "-oac") otherOptionGiven_ = true;
    if (name == "-ovc") {
      // x264 sets the codec here, so an "-ovc x264" line is not an intermediate even without
      // vcodec=. lavc leaves the codec to be set by vcodec=.
      if (value == "x264")
        r_.videoCodec = "libx264";
      else if (value != "lavc" && value != "copy")
        Fail("video encoder " + Quoted(value) + " is not supported (use -ovc lavc, x264 or copy)");
      videoEncoder_ = value;
      videoCopy_ = value == "copy";
      videoEncoderGiven_ = true;
    } else if (name == "-oac") {
      if (value == "mp3lame")
        r_.audioEncoder = AudioEncoder::Mp3Lame;
      else if (value == "lavc")
        r_.audioEncoder = AudioEncoder::Lavc;
      else if (value == "pcm")
        r_.audioEncoder = AudioEncoder::Pcm;
      else if (value != "copy")
        Fail("audio encoder " + Quoted(value) +
             " is not supported (use mp3lame, lavc, pcm or copy)");
      // "-oac copy" leaves audioEncoder as it was.
      audioCopy_ = value == "copy";
      audioEncoderGiven_ = true;
    } else if (name == "-lavcopts") {
      Lavcopts(value);
    } else if (name == "-lameopts") {
      Lameopts(value);
    } else if (name == "-x264encopts") {
      X264encopts(value);
    } else if (name == "-channels") {
      r_.channels = Number(name, value, 1, 8);
    } else if (name == "-srate") {
      r_.sampleRate = Number(name, value, 1000, 384000);
    } else if (name == "-vf") {
      Filter(value);
    } else if (name == "-ofps") {
      auto rate = ParseRatio(value);
      // Rates above 1000 are refused; "30000/1001" is about 29.97 and passes.
      if (!rate || rate->value() > 1000) Fail("-ofps " + Quoted(value) + " is not a frame rate");
      r_.frameRate = rate;
    }
  }

  void Finish() {
    // The checks run in a fixed order, so only the first rule broken is reported.
    if (!videoEncoderGiven_) Fail("no video encoder given (-ovc lavc or x264)");
    if (x264Given_ && videoEncoder_ != "x264") Fail("-x264encopts belong to -ovc x264");
    if (videoEncoder_ == "x264" && lavcVideoGiven_)
      Fail("-lavcopts video options belong to -ovc lavc, not x264");
    if (!audioEncoderGiven_) Fail("no audio encoder given (-oac mp3lame, lavc or pcm)");
    if (lameGiven_ && r_.audioEncoder != AudioEncoder::Mp3Lame)
      Fail("-lameopts belong to -oac mp3lame");
    if (audioCodecGiven_ && r_.audioEncoder != AudioEncoder::Lavc)
      Fail("acodec= belongs to -oac lavc");
    // A copy of one stream while the other is encoded is refused.
    if (videoCopy_ != audioCopy_) Fail("-ovc copy and -oac copy go together");
    // A copy changes nothing in what it copies: an option that would is refused, not
    // ignored.
    if (videoCopy_ && otherOptionGiven_) Fail("-ovc copy -oac copy take no other options");
    r_.copy = videoCopy_;
    // An intermediate line, with no vcodec= and no copy, may carry none of the video encoding
    // settings.
    if (r_.intermediate() &&
        (r_.videoBitrate || r_.aspect || r_.macroblockDecision || !r_.videoOptions.empty()))
      Fail("video options without vcodec= in -lavcopts");
  }

  [[noreturn]] static void Fail(const std::string& reason) { throw ArgumentError(reason); }

 private:
  static int Number(const std::string& name, const std::string& value, int low, int high) {
    auto number = Whole(value, low, high);
    if (!number)
      Fail(name + " " + Quoted(value) + " is not a whole number from " + std::to_string(low) +
           " to " + std::to_string(high));
    return static_cast<int>(*number);
  }

  void Filter(const std::string& value) {
    const std::string_view text(value);
    // Only a single scale filter is accepted; "scale=640:480,crop=..." is refused.
    if (text.substr(0, 6) != "scale=" || text.find(',') != std::string_view::npos)
      Fail("video filter " + Quoted(value) + " is not supported (use -vf scale=W:H)");
    const auto parts = SplitColons(text.substr(6));
    // There must be exactly two parts: "scale=640" and "scale=640:480:0" both fail.
    auto w = parts.size() == 2 ? Whole(parts[0], 2, 8192) : std::nullopt;
    auto h = parts.size() == 2 ? Whole(parts[1], 2, 8192) : std::nullopt;
    if (!w || !h) Fail("-vf " + Quoted(value) + " does not give a frame size of W:H pixels");
    r_.width = static_cast<int>(*w);
    r_.height = static_cast<int>(*h);
  }

  void Lavcopts(const std::string& value) {
    const auto parts = SplitColons(value);
    for (size_t i = 0; i < parts.size(); ++i) {
      const std::string_view part = parts[i];
      const auto equals = part.find('=');
      const std::string_view key = part.substr(0, equals);
      const std::string_view arg =
          equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1);
      // hasArg tells "autoaspect" apart from "autoaspect=", and the latter falls through to the
      // unknown-option error.
      const bool hasArg = equals != std::string_view::npos;
      auto needArg = [&] {
        if (arg.empty()) Fail("-lavcopts " + std::string(key) + "= has no value");
      };
      // Every key other than the two audio ones counts as video, autoaspect included, so Finish
      // refuses them with -ovc x264.
      if (key != "acodec" && key != "abitrate") lavcVideoGiven_ = true;
      if (key == "vcodec") {
        needArg();
        r_.videoCodec = arg;
      } else if (key == "vbitrate") {
        needArg();
        auto rate = Whole(arg, 1, 1'000'000'000);
        if (!rate) Fail("-lavcopts vbitrate=" + std::string(arg) + " is not a bitrate");
        // vbitrate=800 gives 800,000 bit/s, while vbitrate=20000 gives 20,000 bit/s.
        r_.videoBitrate = MencoderBitrate(*rate);
      } else if (key == "mbd") {
        needArg();
        auto mbd = Whole(arg, 0, 2);
        if (!mbd) Fail("-lavcopts mbd=" + std::string(arg) + " is not 0, 1 or 2");
        r_.macroblockDecision = static_cast<int>(*mbd);
      } else if (key == "autoaspect" && !hasArg) {
        // Only the last of aspect= and autoaspect counts, because this clears any earlier aspect.
        r_.aspect.reset();
      } else if (key == "aspect") {
        needArg();
        std::string text(arg);
        // "aspect=16:9" arrives split at its colon; MEncoder itself only takes 16/9.
        if (text.find('/') == std::string::npos && i + 1 < parts.size() &&
            Whole(parts[i + 1], 1, 1'000'000) && Whole(arg, 1, 1'000'000))
          text += "/" + std::string(parts[++i]);
        auto ratio = ParseRatio(text);
        // The ratio must lie between 0.1 and 10; 16/9 is about 1.78.
        if (!ratio || ratio->value() < 0.1 || ratio->value() > 10)
          Fail("-lavcopts aspect=" + text + " is not a picture shape");
        r_.aspect = ratio;
      } else if (key == "o") {
        needArg();
        AvOptions(arg);
      } else if (key == "acodec") {
        needArg();
        r_.audioCodec = arg;
        audioCodecGiven_ = true;
      } else if (key == "abitrate") {
        needArg();
        auto rate = Whole(arg, 1, 100'000'000);
        if (!rate) Fail("-lavcopts abitrate=" + std::string(arg) + " is not a bitrate");
        // abitrate is always in kbit/s: 192 gives 192,000, with no size rule as for vbitrate.
        r_.audioBitrate = *rate * 1000;
      } else {
        Fail("-lavcopts " + Quoted(part) + " is not a known option");
      }
    }
  }

  // MEncoder's o=key=value,key=value: the encoder's own options, by libavcodec's names.
  void AvOptions(std::string_view text) {
    // The loop runs while start <= size, so a trailing comma produces an empty pair, which fails.
    // A value keeps any later '=': "a=b=c" gives key "a" and value "b=c".
    for (size_t start = 0; start <= text.size();) {
      const size_t comma = std::min(text.find(',', start), text.size());
      const std::string_view pair = text.substr(start, comma - start);
      const auto equals = pair.find('=');
      if (equals == std::string_view::npos || equals == 0 || equals + 1 == pair.size())
        Fail("-lavcopts o=" + std::string(text) + " is not a list of key=value");
      r_.videoOptions.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
      start = comma + 1;
    }
  }

  void X264encopts(const std::string& value) {
    x264Given_ = true;
    for (const std::string_view part : SplitColons(value)) {
      const auto equals = part.find('=');
      const std::string_view key = part.substr(0, equals);
      const std::string_view arg =
          equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1);
      // Every key needs a value, so "crf" and "crf=" are both refused.
      if (arg.empty()) Fail("-x264encopts " + Quoted(part) + " has no value");
      if (key == "bitrate") {
        auto rate = Whole(arg, 1, 1'000'000);
        if (!rate) Fail("-x264encopts bitrate=" + std::string(arg) + " is not a bitrate");
        r_.videoBitrate = *rate * 1000;  // kbit/s, whatever the size
        continue;
      }
      const auto known = std::find_if(std::begin(kX264Keys), std::end(kX264Keys),
                                      [&](const X264Key& k) { return key == k.mencoder; });
      if (known == std::end(kX264Keys))
        Fail("-x264encopts " + Quoted(part) + " is not a known option");
      // Options are appended in the order given, and a repeated key is kept twice.
      r_.videoOptions.emplace_back(known->libx264, arg);
    }
  }

  void Lameopts(const std::string& value) {
    lameGiven_ = true;
    for (const std::string_view part : SplitColons(value)) {
      const auto equals = part.find('=');
      const std::string_view key = part.substr(0, equals);
      const bool hasArg = equals != std::string_view::npos;
      const std::string_view arg = hasArg ? part.substr(equals + 1) : std::string_view();
      if (key == "vbr" && hasArg) {
        auto vbr = Whole(arg, 0, 4);
        if (!vbr) Fail("-lameopts vbr=" + std::string(arg) + " is not 0 to 4");
        // MEncoder's modes: 0 cbr, 3 abr, 1, 2 and 4 variable bitrate.
        r_.lame.mode = *vbr == 0 ? LameMode::Cbr : *vbr == 3 ? LameMode::Abr : LameMode::Vbr;
      } else if (key == "q" && hasArg) {
        auto q = Whole(arg, 0, 9);
        if (!q) Fail("-lameopts q=" + std::string(arg) + " is not 0 to 9");
        r_.lame.quality = static_cast<int>(*q);
      } else if (key == "br" && hasArg) {
        auto br = Whole(arg, 8, 320);
        if (!br) Fail("-lameopts br=" + std::string(arg) + " is not a bitrate from 8 to 320");
        r_.lame.bitrateK = static_cast<int>(*br);
      } else if (key == "abr" && !hasArg) {
        r_.lame.mode = LameMode::Abr;
      } else if (key == "cbr" && !hasArg) {
        r_.lame.mode = LameMode::Cbr;
      } else {
        Fail("-lameopts " + Quoted(part) + " is not a known option");
      }
    }
  }

  // This refers to the caller's Request, so the Parser must not outlive it.
  Request& r_;
  bool videoEncoderGiven_ = false;
  bool audioEncoderGiven_ = false;
  bool lameGiven_ = false;
  bool audioCodecGiven_ = false;
  bool videoCopy_ = false;
  bool audioCopy_ = false;
  bool otherOptionGiven_ = false;
  bool x264Given_ = false;
  bool lavcVideoGiven_ = false;
  std::string videoEncoder_;
};

}  // namespace

Request ParseArguments(const std::vector<std::string>& args) {
  // The output is named after the last "-o" that is followed by its name and then by an
  // option or the end: inputs come first and may be called anything, "-o" included.
  std::optional<size_t> flag;
  // The scan runs from the end. In "a -o b -o out.avi -ovc lavc", the "-o" at index 3 qualifies,
  // so the inputs are "a", "-o" and "b".
  for (size_t i = args.size(); i-- > 0;) {
    if (args[i] != "-o" || i + 1 >= args.size()) continue;
    // A "-o" whose name is the very last argument also qualifies.
    if (i + 2 == args.size() || IsOption(args[i + 2])) {
      flag = i;
      break;
    }
  }
  if (!flag) throw ArgumentError("no output file given (-o <file>)");
  Request request;
  for (size_t i = 0; i < *flag; ++i) request.inputs.push_back(args[i]);
  request.output = args[*flag + 1];
  if (request.inputs.empty()) throw ArgumentError("no input file given");
  if (request.output.empty()) throw ArgumentError("the output file name is empty");

  Parser parser(request);
  // Options after the output are taken in pairs; a lone last option fails with "needs a value".
  for (size_t i = *flag + 2; i < args.size(); i += 2) {
    if (!IsOption(args[i])) throw ArgumentError("unknown option " + Quoted(args[i]));
    if (i + 1 >= args.size()) throw ArgumentError("option " + args[i] + " needs a value");
    parser.Option(args[i], args[i + 1]);
  }
  parser.Finish();
  // A join or a copy may take many inputs, but a conversion takes exactly one.
  if (request.intermediate() && request.inputs.size() != 1)
    throw ArgumentError("a conversion takes one input (give -lavcopts vcodec= to join)");
  return request;
}

std::string ContainerFor(std::string_view outputPath, std::string_view videoCodec) {
  const auto slash = outputPath.find_last_of('/');
  const auto dot = outputPath.find_last_of('.');
  // A dot inside the folder part does not count, so "dir.v/out" gives "".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(outputPath.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
    // Adding 32 lower-cases the ASCII letters A to Z only.
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  if (ext == "avi") return "avi";
  // "mpeg2video" in .mpg goes to "vob", and any other codec goes to "mpeg".
  if (ext == "mpg" || ext == "mpeg") return videoCodec == "mpeg2video" ? "vob" : "mpeg";
  if (ext == "vob") return "vob";
  if (ext == "mp4") return "mp4";
  if (ext == "mov") return "mov";
  if (ext == "wmv" || ext == "asf") return "asf";
  if (ext == "flv") return "flv";
  if (ext == "webm") return "webm";
  if (ext == "mkv") return "matroska";
  return {};
}

}  // namespace vuvide::encoder
