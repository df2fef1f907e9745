// Reads the input as a Windows program the way pkgtool does: its "MEDIA" resource (pkgtool
// dump/verify/extract of a resource-form installer), its whole resource tree, and a rewrite of
// its resources (pkgtool build with the input as stub). Anything but a FormatError (a crash, a
// leak, another exception) is a finding.

#include <cstddef>
#include <cstdint>

#include "StubResources.h"
#include "format/ByteSource.h"
#include "format/FormatError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace format;
  MemorySource source{ByteView(data, size)};
  try {
    pkgtool::ReadMediaResource(source);
  } catch (const FormatError&) {
  }
  try {
    const Bytes image(data, data + size);
    pkgtool::ResourceTable resources = pkgtool::ReadImageResources(image);
    pkgtool::AddMediaResource(resources, Bytes{1, 2, 3});
    pkgtool::WriteImageResources(image, resources);
  } catch (const FormatError&) {
  }
  return 0;
}
