#pragma once
// Reading and rewriting the resources of a program image (the installer's stub copy), on any
// system: the package in the "MEDIA" resource, the icon and the version information.
//
// The stub is one of ours, linked with its resource section last but for the base relocations:
//
//   headers | .text ... | .rsrc | .reloc            before
//   headers | .text ... | .rsrc (rebuilt, any size) | .reloc (moved behind it)
//
// Only the resource section is rebuilt; the relocation section moves with it (nothing but data
// directory 5 points into it). The section table, data directories 2 and 5, SizeOfImage and the
// checksum are updated. A stub without a resource section gets one, where the header has room.

#include <optional>

#include "PeResources.h"
#include "format/ByteSource.h"
#include "format/Bytes.h"

namespace pkgtool {

// The resources of `image`; an empty table when it has none. Throws format::FormatError when
// `image` is not a PE image or its resource tree is damaged.
ResourceTable ReadImageResources(const format::Bytes& image);

// A copy of `image` whose resources are exactly `table`. Throws format::FormatError naming the
// reason when the image cannot be rewritten: it is code-signed (sign the finished installer, not
// the stub), has data behind its image, or has sections other than the relocations behind its
// resource section.
format::Bytes WriteImageResources(const format::Bytes& image, const ResourceTable& table);

// The installer finds its package in the resource named "MEDIA" of the named type "RCDATA" (not
// the numbered RT_RCDATA). Puts `package` there, language neutral, replacing an earlier one.
void AddMediaResource(ResourceTable& resources, const format::Bytes& package);

// The bytes of the "MEDIA" resource of `program`, reading only its headers and resource section;
// nullopt when it is no PE image or has no such resource. Throws format::FormatError when the
// resource tree is damaged.
std::optional<format::Bytes> ReadMediaResource(format::ByteSource& program);

}  // namespace pkgtool
