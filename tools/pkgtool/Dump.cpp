#include "Dump.h"

#include "FileDate.h"
#include "GbkConversion.h"

namespace pkgtool {

namespace {

using Json = nlohmann::ordered_json;

Json Entry(const format::TPACKAGE_ENTRY& entry) {
  return Json{{"Count", entry.Count}, {"Offset", entry.Offset}, {"Length", entry.Length}};
}

Json FileDate(double dayCount) {
  if (std::optional<std::string> text = FormatLocalDateTime(dayCount)) return *text;
  return dayCount;
}

}  // namespace

nlohmann::ordered_json DumpPackage(const OpenedPackage& package) {
  const format::PackageInfo& info = package.Info();
  const format::TPACKAGE_TRAILER& t = info.Trailer;
  const format::SettingsBlock& settings = package.Settings();
  const format::TCOMPILE_HEAD_DATA& h = settings.Head;
  Json dump;
  dump["Form"] = package.Disc() ? "disc" : package.FromResource() ? "resource" : "appended";
  dump["Trailer"] = Json{{"Marker", t.Marker},
                         {"Reserved", t.Reserved},
                         {"Method", t.Method},
                         {"Padding", Json::array({t.Padding[0], t.Padding[1], t.Padding[2]})},
                         {"BlockTable", Entry(t.BlockTable)},
                         {"Settings", Entry(t.Settings)},
                         {"Decompressor", Entry(t.Decompressor)},
                         {"CodecLibrary", Entry(t.CodecLibrary)},
                         {"Player", Entry(t.Player)},
                         {"InfoBlock", Entry(t.InfoBlock)},
                         {"Uninstaller", Entry(t.Uninstaller)}};
  dump["UninstallKey"] = GbkToUtf8(h.UninstallKey);
  dump["Head"] = Json{{"FormatVersion", h.FormatVersion},   {"Reserved", h.Reserved},
                      {"InfoCount", h.InfoCount},           {"InfoOffset", h.InfoOffset},
                      {"InfoBytes", h.InfoBytes},           {"FilesCount", h.FilesCount},
                      {"FilesOffset", h.FilesOffset},       {"FilesBytes", h.FilesBytes},
                      {"RegCount", h.RegCount},             {"RegOffset", h.RegOffset},
                      {"RegBytes", h.RegBytes},             {"ShortcutCount", h.ShortcutCount},
                      {"ShortcutOffset", h.ShortcutOffset}, {"ShortcutBytes", h.ShortcutBytes},
                      {"ComponentCount", h.ComponentCount}, {"ComponentOffset", h.ComponentOffset},
                      {"ComponentBytes", h.ComponentBytes}, {"Reserved1", GbkToUtf8(h.Reserved1)},
                      {"Reserved2", GbkToUtf8(h.Reserved2)}};
  Json& infos = dump["Settings"] = Json::array();
  for (const auto& e : settings.Infos) {
    infos.push_back({{"Section", GbkToUtf8(e.Section)}, {"Key", GbkToUtf8(e.Key)}, {"Value", GbkToUtf8(e.Value)},
                     {"Kind", e.Kind}});
  }
  Json& files = dump["Files"] = Json::array();
  for (const auto& f : settings.Files) {
    files.push_back({{"FileNo", f.FileNo},
                     {"FileName", GbkToUtf8(f.FileName)},
                     {"DestDir", GbkToUtf8(f.DestDir)},
                     {"OSVersions", GbkToUtf8(f.OSVersions)},
                     {"FileSize", f.FileSize},
                     {"FileDate", FileDate(f.FileDate)},
                     {"FileType", f.FileType},
                     {"Flags", f.Flags}});
  }
  Json& regs = dump["Registry"] = Json::array();
  for (const auto& r : settings.Regs) {
    regs.push_back({{"KeyPath", GbkToUtf8(r.KeyPath)},
                    {"ValueName", GbkToUtf8(r.ValueName)},
                    {"ValueData", GbkToUtf8(r.ValueData)},
                    {"Reserved", GbkToUtf8(r.Reserved)},
                    {"ValueType", r.ValueType}});
  }
  Json& links = dump["Shortcuts"] = Json::array();
  for (const auto& s : settings.Shortcuts) {
    links.push_back({{"Location", GbkToUtf8(s.Location)},
                     {"Name", GbkToUtf8(s.Name)},
                     {"Target", GbkToUtf8(s.Target)},
                     {"Arguments", GbkToUtf8(s.Arguments)},
                     {"Description", GbkToUtf8(s.Description)},
                     {"IconFile", GbkToUtf8(s.IconFile)},
                     {"Kind", s.Kind}});
  }
  Json& components = dump["Components"] = Json::array();
  for (const auto& c : settings.Components) {
    components.push_back({{"Name", GbkToUtf8(c.Name)},
                          {"Reserved1", GbkToUtf8(c.Reserved1)},
                          {"FileName", GbkToUtf8(c.FileName)},
                          {"CheckKey", GbkToUtf8(c.CheckKey)},
                          {"CheckValue", GbkToUtf8(c.CheckValue)},
                          {"Reserved2", GbkToUtf8(c.Reserved2)},
                          {"Reserved3", GbkToUtf8(c.Reserved3)},
                          {"RunPhase", c.RunPhase},
                          {"Size", c.Size}});
  }
  Json& blocks = dump["Blocks"] = Json::array();
  for (const auto& b : info.Blocks) {
    blocks.push_back({{"FileNo", b.FileNo}, {"Volume", b.Volume}, {"Reserved", b.Reserved}, {"Offset", b.Offset},
                      {"Length", b.Length}});
  }
  return dump;
}

}  // namespace pkgtool
