// manifest-docs DIR: writes MANIFEST.md and manifest.schema.json, made from pkgtool's vocabulary
// of the manifest, into DIR. The kit's copies (kit/) are made so; a test holds them to it.
#include <fstream>
#include <iostream>

#include "ManifestReference.h"
#include "ManifestSchema.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: manifest-docs DIR\n";
    return 2;
  }
  const std::string folder = argv[1];
  std::ofstream reference(folder + "/MANIFEST.md", std::ios::binary);
  reference << pkgtool::ManifestReference();
  std::ofstream schema(folder + "/manifest.schema.json", std::ios::binary);
  schema << pkgtool::ManifestSchema().dump(2) << "\n";
  if (!reference || !schema) {
    std::cerr << "manifest-docs: cannot write into " << folder << "\n";
    return 1;
  }
  return 0;
}
