// The correction of program-stream audio timestamps: only a packet that begins within an
// audio frame's header loses its timestamp; everything else passes byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder/ProgramStream.h"

namespace vuvide::encoder {
namespace {

using Bytes = std::string;

Bytes PackHeader() {
  // MPEG-2 pack header, no stuffing.
  return Bytes("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01\x01\x89\xC3\xF8", 14);
}

Bytes Pts(int marker) {
  return Bytes({static_cast<char>(marker << 4 | 0x01), '\x00', '\x01', '\x00', '\x01'});
}

// An MPEG-2 AC-3 packet (private stream 1, sub-stream 0x80) carrying `payload` bytes.
Bytes Ac3Packet(size_t payload, bool stamped, char fill) {
  Bytes header = Bytes("\x80", 1) + (stamped ? "\x80" : Bytes("\x00", 1)) +
                 (stamped ? Bytes("\x05", 1) : Bytes("\x00", 1)) + (stamped ? Pts(2) : "");
  const Bytes privateHeader("\x80\x01\x00\x01", 4);
  const size_t length = header.size() + privateHeader.size() + payload;
  return Bytes("\x00\x00\x01\xBD", 4) + static_cast<char>(length >> 8) +
         static_cast<char>(length & 0xFF) + header + privateHeader + Bytes(payload, fill);
}

// An MPEG-1 audio packet (stream 0xC0) with a timestamp.
Bytes Mpeg1AudioPacket(size_t payload, char fill) {
  const Bytes header = Bytes("\xFF\xFF", 2) + Pts(2);
  const size_t length = header.size() + payload;
  return Bytes("\x00\x00\x01\xC0", 4) + static_cast<char>(length >> 8) +
         static_cast<char>(length & 0xFF) + header + Bytes(payload, fill);
}

Bytes FeedAll(ProgramStreamFix& fix, const Bytes& stream, size_t piece) {
  Bytes out;
  for (size_t at = 0; at < stream.size(); at += piece) {
    const Bytes part = stream.substr(at, piece);
    fix.Feed(reinterpret_cast<const uint8_t*>(part.data()), part.size(), out);
  }
  fix.Finish(out);
  return out;
}

TEST(ProgramStreamFix, DropsTheTimestampOfPacketsThatBeginInsideAFrameHeader) {
  // Frames of 100 bytes. Packets begin at stream offsets 0, 104 (4 bytes into frame 1: its
  // header is split), 200 (a frame start) and 350 (well inside frame 3).
  const Bytes packets[] = {Ac3Packet(104, true, 'a'), Ac3Packet(96, true, 'b'),
                           Ac3Packet(150, true, 'c'), Ac3Packet(250, true, 'd')};
  Bytes stream;
  for (const Bytes& packet : packets) stream += PackHeader() + packet;
  for (const size_t piece : {size_t{1}, size_t{7}, size_t{100}, stream.size()}) {
    SCOPED_TRACE(piece);
    ProgramStreamFix fix;
    for (int i = 0; i < 6; ++i) fix.AddAudioFrame(100);
    const Bytes out = FeedAll(fix, stream, piece);
    ASSERT_EQ(out.size(), stream.size());
    EXPECT_EQ(fix.fixed(), 1);
    // Only the second packet changed: no timestamp flag, stuffing where the stamp was.
    const size_t second = 14 + packets[0].size() + 14;
    Bytes expected = stream;
    expected[second + 7] = '\x00';
    expected.replace(second + 9, 5, Bytes(5, '\xFF'));
    EXPECT_EQ(out, expected);
  }
}

TEST(ProgramStreamFix, HandlesMpeg1PacketsAndLeavesOtherStreamsAlone) {
  Bytes stream =
      PackHeader() + Mpeg1AudioPacket(102, 'a') + PackHeader() + Mpeg1AudioPacket(98, 'b');
  // A video packet between them is not audio and counts nothing.
  const Bytes video = Bytes("\x00\x00\x01\xE0\x00\x08\x80\x80\x05", 9) + Pts(2);
  stream.insert(14 + 6 + 7 + 102, video.substr(0, 9) + Bytes(5, '\x01'));
  ProgramStreamFix fix;
  for (int i = 0; i < 3; ++i) fix.AddAudioFrame(100);
  const Bytes out = FeedAll(fix, stream, 13);
  EXPECT_EQ(fix.fixed(), 1);
  const size_t second = stream.rfind(Bytes("\x00\x00\x01\xC0", 4));
  Bytes expected = stream;
  expected.replace(second + 8, 5, Bytes("\xFF\xFF\xFF\xFF\x0F", 5));
  EXPECT_EQ(out, expected);
}

TEST(ProgramStreamFix, PassesAnythingElseOnUnchanged) {
  const Bytes text = "not a program stream at all, just bytes";
  ProgramStreamFix fix;
  EXPECT_EQ(FeedAll(fix, text, 5), text);
}

}  // namespace
}  // namespace vuvide::encoder
