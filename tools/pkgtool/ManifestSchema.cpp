#include "ManifestSchema.h"

#include <algorithm>
#include <string>

#include "ManifestVocabulary.h"

namespace pkgtool {

namespace {

using Json = nlohmann::ordered_json;
using namespace vocabulary;

// The definition name of an object: its vocabulary name in one word ("Folder entry": FolderEntry).
std::string DefinitionName(const ObjectSpec& spec) {
  std::string name;
  bool upper = false;
  for (const char* c = spec.Name; *c != '\0'; ++c) {
    if (*c == ' ') {
      upper = true;
      continue;
    }
    name += upper && *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 32) : *c;
    upper = false;
  }
  return name;
}

Json Reference(const ObjectSpec& spec) { return Json{{"$ref", "#/definitions/" + DefinitionName(spec)}}; }

// A pattern matching `word` with its ASCII letters in either case, as the installer compares.
std::string AnyCase(const std::string& word) {
  std::string pattern;
  for (char c : word) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      const char upper = static_cast<char>(c & ~0x20), lower = static_cast<char>(c | 0x20);
      pattern += std::string("[") + upper + lower + "]";
    } else if (c == '\\') {
      pattern += "\\\\";
    } else {
      pattern += c;
    }
  }
  return pattern;
}

std::string Description(const FieldSpec& field) {
  std::string text = field.Meaning;
  if (*field.Default != '\0') text += ". Left out: " + std::string(field.Default);
  return text;
}

Json FieldSchema(const FieldSpec& field) {
  Json schema;
  switch (field.Type) {
    case FieldType::Text:
    case FieldType::LocalPath:
      schema["type"] = "string";
      break;
    case FieldType::Integer:
      schema["type"] = "integer";
      schema["minimum"] = field.Min;
      schema["maximum"] = field.Max;
      break;
    case FieldType::Choice: {
      schema["type"] = "integer";
      Json values = Json::array(), meanings = Json::array();
      for (const ChoiceValue& choice : field.Choices) {
        values.push_back(choice.Value);
        meanings.push_back(std::to_string(choice.Value) + ": " + choice.Meaning);
      }
      schema["enum"] = values;
      schema["enumDescriptions"] = meanings;
      break;
    }
    case FieldType::Flags: {
      schema["type"] = "integer";
      schema["minimum"] = 0;
      schema["maximum"] = 65535;
      break;
    }
    case FieldType::FileDate:
      schema["anyOf"] = Json::array({Json{{"type", "number"}},
                                     Json{{"type", "string"},
                                          {"pattern", "^[0-9]{4}-[0-9]{2}-[0-9]{2}([T ][0-9]{2}:[0-9]{2}:[0-9]{2})?$"}}});
      break;
    case FieldType::Patterns:
      schema["type"] = "array";
      schema["items"] = Json{{"type", "string"}, {"minLength", 1}};
      break;
    case FieldType::HexBytes:
      schema["type"] = "string";
      schema["pattern"] = "^[0-9A-Fa-f]{" + std::to_string(2 * field.Max) + "}$";
      break;
    case FieldType::ByteList:
      schema["type"] = "array";
      schema["items"] = Json{{"type", "integer"}, {"minimum", 0}, {"maximum", 255}};
      schema["minItems"] = 3;
      schema["maxItems"] = 3;
      break;
    case FieldType::Object:
      schema = Reference(*field.Of);
      break;
    case FieldType::Array:
      schema["type"] = "array";
      if (field.OrElse != nullptr) {
        schema["items"] = Json{{"if", Json{{"required", Json::array({field.OrElseWhen})}}},
                               {"then", Reference(*field.OrElse)},
                               {"else", Reference(*field.Of)}};
      } else {
        schema["items"] = Reference(*field.Of);
      }
      break;
    case FieldType::Computed:
      break;
  }
  schema["description"] = Description(field);
  if (*field.Example != '\0' && field.Type != FieldType::Object && field.Type != FieldType::Array) {
    schema["examples"] = Json::array({Json::parse(field.Example)});
  }
  return schema;
}

Json ObjectSchema(const ObjectSpec& spec) {
  Json properties = Json::object();
  for (const FieldSpec& field : spec.Fields) properties[field.Name] = FieldSchema(field);
  return Json{{"type", "object"}, {"description", spec.Meaning}, {"properties", properties}, {"additionalProperties", false}};
}

// The folder prefixes a destination must begin with; 指定安装位置\ takes a full path after it.
std::string FolderSpecPattern() { return "^(操作系统|指定安装位置\\\\([A-Za-z]:\\\\|\\\\\\\\))"; }

std::string RootKeyPattern() {
  std::string roots;
  for (const WordSpec& root : RegistryRoots()) roots += (roots.empty() ? "" : "|") + AnyCase(root.Word);
  return "^[^\\\\]+\\\\(" + roots + ")\\\\[^\\\\]";
}

std::string LocationPattern() {
  std::string words;
  for (const WordSpec& word : LocationWords()) words += (words.empty() ? "" : "|") + std::string(word.Word);
  return "^(" + words + ")(\\\\|$)";
}

// Per section and key: the key's meaning and an example value, for completion; the value itself
// is checked by pkgtool.
Json SettingRules() {
  Json rules = Json::array();
  for (const KeySpec& key : Keys()) {
    const FormatSpec& format = FormatOf(key.Format);
    rules.push_back(Json{
        {"if", Json{{"properties", Json{{"Section", Json{{"const", key.Section}}}, {"Key", Json{{"const", key.Key}}}}},
                    {"required", Json::array({"Section", "Key"})}}},
        {"then", Json{{"properties",
                       Json{{"Value", Json{{"description", std::string(key.Meaning) + ". " + format.Name + ": " + format.Description},
                                           {"examples", Json::array({key.Example})}}}}}}}});
  }
  return rules;
}

}  // namespace

Json ManifestSchema() {
  Json definitions = Json::object();
  const ObjectSpec* objects[] = {ElementOf("Settings"), ElementOf("Files"), &FolderEntryObject(), ElementOf("Registry"),
                                 ElementOf("Shortcuts"), ElementOf("Components"), &ModulesObject(), &InstallerObject(),
                                 &TrailerObject(), &TrailerEntryObject(), &HeadObject()};
  for (const ObjectSpec* spec : objects) definitions[DefinitionName(*spec)] = ObjectSchema(*spec);

  Json& setting = definitions["Setting"];
  Json sections = Json::array(), keys = Json::array();
  for (const SectionSpec& section : Sections()) sections.push_back(section.Name);
  for (const KeySpec& key : Keys()) {
    if (std::find(keys.begin(), keys.end(), key.Key) == keys.end()) keys.push_back(key.Key);
  }
  setting["properties"]["Section"]["examples"] = sections;
  setting["properties"]["Key"]["examples"] = keys;
  setting["allOf"] = SettingRules();

  // A file or folder to install names its destination by a folder prefix.
  Json& file = definitions["File"];
  file["if"] = Json{{"properties", Json{{"FileType", Json{{"enum", Json::array({2, 3, 4})}}}}},
                    {"required", Json::array({"FileType"})}};
  file["else"] = Json{{"properties", Json{{"DestDir", Json{{"pattern", FolderSpecPattern()}}}}},
                      {"required", Json::array({"DestDir"})}};
  Json& folder = definitions["FolderEntry"];
  folder["required"] = Json::array({"Folder", "DestDir"});
  folder["properties"]["DestDir"]["pattern"] = FolderSpecPattern();
  definitions["RegistryValue"]["properties"]["KeyPath"]["pattern"] = RootKeyPattern();
  definitions["RegistryValue"]["required"] = Json::array({"KeyPath"});
  definitions["Shortcut"]["properties"]["Location"]["pattern"] = LocationPattern();
  definitions["Shortcut"]["required"] = Json::array({"Location", "Name"});
  definitions["Component"]["required"] = Json::array({"Name", "FileName"});

  Json schema = ObjectSchema(ManifestObject());
  Json result = Json{{"$schema", "http://json-schema.org/draft-07/schema#"}, {"title", "pkgtool manifest"}};
  for (auto it = schema.begin(); it != schema.end(); ++it) result[it.key()] = it.value();
  result["definitions"] = definitions;
  return result;
}

}  // namespace pkgtool
