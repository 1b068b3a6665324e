// Writes the disassembler benchmark's image: 64 KB of bytes from a fixed seed, every
// address of memory present, so that the sweep decodes the whole of it and the
// round trip reassembles about 35,000 lines.
//
//   zarndis-bench-gen FILE
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zarndis-bench-gen FILE\n");
    return 2;
  }
  // splitmix64: the same bytes on every platform and standard library.
  std::uint64_t state = 24;
  std::string image(0x10000, '\0');
  for (char& byte : image) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    byte = static_cast<char>((z ^ (z >> 31)) & 0xFF);
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << image;
  return out ? 0 : 1;
}
