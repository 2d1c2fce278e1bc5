// Writes one of the icon's images as a PNG, for the icon theme and the web app: the pixels come
// from the same XPM source the program shows, and nothing outside the project is needed to
// convert them.
//
//   tarvel_icon_png 16|32 OUTPUT.png                 the image as drawn
//   tarvel_icon_png SIZE OUTPUT.png                  the 32-pixel image scaled up by a whole
//                                                    number, each pixel a square block, centred
//   tarvel_icon_png SIZE OUTPUT.png opaque           the same on the theme's black
//   tarvel_icon_png SIZE OUTPUT.png maskable         on black, small enough that the whole
//                                                    32-pixel square stays inside the central
//                                                    circle (radius 40% of SIZE) a launcher's
//                                                    mask always keeps

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "resources/icons.h"
#include "runtime/icon.h"

namespace {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) {
        c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      }
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  }
  return ~crc;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void Chunk(std::vector<std::uint8_t>& png, const char* type,
           const std::vector<std::uint8_t>& data) {
  Put32(png, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  Put32(png, Crc32(body.data(), body.size()));
}

// Deflate with the fixed codes, its only matches repeats of the pixel before (distance 4) or
// of the row above: that is all a scaled-up pixel icon has to offer, and it keeps a 512-pixel
// icon to a few kilobytes where stored blocks would take a megabyte.
class Deflater {
 public:
  std::vector<std::uint8_t> Finish() {
    if (count_ > 0) {
      out_.push_back(static_cast<std::uint8_t>(bits_));
    }
    return std::move(out_);
  }

  // `count` bits of `value`, least significant first (the header and extra bits).
  void Bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      bits_ |= ((value >> i) & 1U) << count_;
      if (++count_ == 8) {
        out_.push_back(static_cast<std::uint8_t>(bits_));
        bits_ = 0;
        count_ = 0;
      }
    }
  }

  // A Huffman code of `count` bits, most significant first.
  void Code(std::uint32_t code, int count) {
    for (int i = count - 1; i >= 0; --i) {
      Bits((code >> i) & 1U, 1);
    }
  }

  void Symbol(int symbol) {
    if (symbol < 144) {
      Code(0x30U + static_cast<std::uint32_t>(symbol), 8);
    } else if (symbol < 256) {
      Code(0x190U + static_cast<std::uint32_t>(symbol - 144), 9);
    } else if (symbol < 280) {
      Code(static_cast<std::uint32_t>(symbol - 256), 7);
    } else {
      Code(0xC0U + static_cast<std::uint32_t>(symbol - 280), 8);
    }
  }

  void Match(int length, int distance) {
    static constexpr std::array<int, 29> kLengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                     15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                     67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr std::array<int, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr std::array<int, 30> kDistanceBase{
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    int code = 28;
    while (kLengthBase[static_cast<std::size_t>(code)] > length) {
      --code;
    }
    Symbol(257 + code);
    Bits(static_cast<std::uint32_t>(length - kLengthBase[static_cast<std::size_t>(code)]),
         kLengthExtra[static_cast<std::size_t>(code)]);
    code = 29;
    while (kDistanceBase[static_cast<std::size_t>(code)] > distance) {
      --code;
    }
    Code(static_cast<std::uint32_t>(code), 5);
    // Distance codes 4 and up carry (code - 2) / 2 extra bits.
    Bits(static_cast<std::uint32_t>(distance - kDistanceBase[static_cast<std::size_t>(code)]),
         code < 4 ? 0 : (code - 2) / 2);
  }

 private:
  std::vector<std::uint8_t> out_;
  std::uint32_t bits_ = 0;
  int count_ = 0;
};

std::vector<std::uint8_t> Zlib(const std::vector<std::uint8_t>& raw, std::size_t row) {
  std::vector<std::uint8_t> out{0x78, 0x01};
  Deflater deflate;
  deflate.Bits(1, 1);  // the last block
  deflate.Bits(1, 2);  // fixed codes
  std::size_t at = 0;
  while (at < raw.size()) {
    std::size_t best_length = 0;
    std::size_t best_distance = 0;
    for (const std::size_t distance : {std::size_t{4}, row}) {
      if (distance > at || distance > 32768) {
        continue;
      }
      std::size_t length = 0;
      while (length < 258 && at + length < raw.size() &&
             raw[at + length] == raw[at + length - distance]) {
        ++length;
      }
      if (length > best_length) {
        best_length = length;
        best_distance = distance;
      }
    }
    if (best_length >= 3) {
      deflate.Match(static_cast<int>(best_length), static_cast<int>(best_distance));
      at += best_length;
    } else {
      deflate.Symbol(raw[at]);
      ++at;
    }
  }
  deflate.Symbol(256);  // end of block
  const std::vector<std::uint8_t> body = deflate.Finish();
  out.insert(out.end(), body.begin(), body.end());
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  Put32(out, (b << 16) | a);
  return out;
}

// The 32-pixel image scaled up by a whole number into a square of `size` pixels, centred, on
// transparency or on opaque black.
rt::IconImage ScaledUp(const rt::IconImage& image, int size, int scale, bool on_black) {
  rt::IconImage out{size, size, {}};
  out.argb.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size),
                  on_black ? 0xFF000000U : 0U);
  const int left = (size - image.width * scale) / 2;
  const int top = (size - image.height * scale) / 2;
  for (int y = 0; y < image.height * scale; ++y) {
    for (int x = 0; x < image.width * scale; ++x) {
      const std::uint32_t pixel =
          image.argb[static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(image.width) +
                     static_cast<std::size_t>(x / scale)];
      // The icon has no half-transparent pixels: a pixel is the image's, or the background.
      if ((pixel >> 24) != 0) {
        out.argb[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(size) +
                 static_cast<std::size_t>(left + x)] = pixel;
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> Png(const rt::IconImage& image) {
  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  Put32(header, static_cast<std::uint32_t>(image.width));
  Put32(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  Chunk(png, "IHDR", header);
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t argb =
          image.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                     static_cast<std::size_t>(x)];
      raw.insert(raw.end(),
                 {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                  static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)});
    }
  }
  Chunk(png, "IDAT", Zlib(raw, 1 + static_cast<std::size_t>(image.width) * 4));
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string size_text = argc == 3 || argc == 4 ? argv[1] : "";
  const std::string mode = argc == 4 ? argv[3] : "";
  const int size = std::atoi(size_text.c_str());
  if (size < 16 || size > 1024 || size_text != std::to_string(size) ||
      (!mode.empty() && mode != "opaque" && mode != "maskable")) {
    std::fprintf(stderr, "usage: %s 16|32|SIZE OUTPUT.png [opaque|maskable]\n", argv[0]);
    return 2;
  }
  rt::IconImage image;
  if ((size == 16 || size == 32) && mode.empty()) {
    image = rt::ParseXpm(size == 16 ? resources::Icon16() : resources::Icon32());
  } else {
    const rt::IconImage source = rt::ParseXpm(resources::Icon32());
    int scale = size / source.width;
    if (mode == "maskable") {
      // Half the square's diagonal within 40% of the size.
      while (scale > 1 && 2.0 * std::pow(scale * source.width / 2.0, 2) > std::pow(0.4 * size, 2)) {
        --scale;
      }
    }
    image = ScaledUp(source, size, scale, !mode.empty());
  }
  const std::vector<std::uint8_t> png = Png(image);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
