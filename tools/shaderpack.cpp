// Packs the GLSL sources of a shader pack into the program's pack format:
// n 16-bit code sizes, the codes one after another, LZ-packed and written as
// the library's Base64 text in a C++ source.
//
//   shaderpack MANIFEST SOURCE_FOLDER OUTPUT.cpp SYMBOL
//   shaderpack --archive MANIFEST SOURCE_FOLDER OUTPUT.cpp SYMBOL
//   shaderpack --d3d9-archive MANIFEST SOURCE_FOLDER OUTPUT.cpp SYMBOL
//   shaderpack --d3d9-table MANIFEST SOURCE_FOLDER OUTPUT.cpp SYMBOL
//   shaderpack --archive-text MANIFEST SOURCE_FOLDER OUTPUT.cpp SYMBOL
//   shaderpack --d3d9-archive-text MANIFEST SOURCE_FOLDER OUTPUT.cpp SYMBOL
//
// Each manifest line is "count file define [NAME=VALUE ...]": count entries
// made from the file, entry i compiled with "#define define i" and the
// further defines; "count -" gives count entries without code.  `#include "name"` lines
// of a source are replaced by that file of the source folder.  With
// --archive each line is "member file [NAME=VALUE ...]" and the packed bytes
// are a keyed data archive (default key) holding one member per line.
// --d3d9-archive makes the same archive for the Direct3D 9 back end with
// every member in the Direct3D 9 stand-in's shader blob form: the version
// token (vertex for ".vso" members, pixel otherwise, 3.0), one comment
// block with the "CTAB" table header and the text, and the end token.
// --d3d9-table makes a code table whose codes are such blobs (vertex for
// ".vs.glsl" sources), for the Direct3D 9 back end.
// The "-text" forms make the same archives as a plain text array SYMBOL
// (the Live2D shader texts) instead of a shader pack record.
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/ArchiveWriter.h"
#include "tools/Base64Writer.h"
#include "tools/LzPacker.h"

namespace {

bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  *text = content.str();
  return true;
}

bool ExpandIncludes(const std::string& folder, const std::string& source, std::string* out, int depth) {
  if (depth > 8) return false;
  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t open = line.find("#include \"");
    if (open == std::string::npos) {
      *out += line + "\n";
      continue;
    }
    std::size_t close = line.find('"', open + 10);
    std::string included;
    if (close == std::string::npos || !ReadFile(folder + "/" + line.substr(open + 10, close - open - 10), &included) ||
        !ExpandIncludes(folder, included, out, depth + 1))
      return false;
  }
  return true;
}

// "#define NAME VALUE" lines of the NAME=VALUE fields left in the stream.
std::string Defines(std::istringstream& fields) {
  std::string extra, defines;
  while (fields >> extra) {
    std::size_t equals = extra.find('=');
    if (equals == std::string::npos) equals = extra.size();
    defines += "#define " + extra.substr(0, equals) + " " + extra.substr(std::min(equals + 1, extra.size())) + "\n";
  }
  return defines;
}

bool ReadSource(const std::string& folder, const std::string& file, std::string* expanded) {
  std::string source;
  return ReadFile(folder + "/" + file, &source) && ExpandIncludes(folder, source, expanded, 0);
}

void PutWord(std::vector<std::uint8_t>* out, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) out->push_back(std::uint8_t(word >> (8 * i)));
}

// The stand-in's blob of a shader text: version, comment (tag, 7-word table
// header with no constants, text with its zero padded to whole words), end.
std::vector<std::uint8_t> ShaderBlob(bool vertex, const std::string& text) {
  std::uint32_t version = vertex ? 0xFFFE0300u : 0xFFFF0300u;
  std::size_t textWords = text.size() / 4 + 1;
  std::uint32_t commentWords = std::uint32_t(1 + 7 + textWords);
  std::vector<std::uint8_t> blob;
  PutWord(&blob, version);
  PutWord(&blob, 0xFFFEu | (commentWords << 16));
  PutWord(&blob, 0x42415443u);  // "CTAB"
  for (std::uint32_t word : {28u, 0u, version, 0u, 0u, 0u, 0u}) PutWord(&blob, word);
  std::size_t start = blob.size();
  blob.insert(blob.end(), text.begin(), text.end());
  blob.resize(start + textWords * 4, 0);
  PutWord(&blob, 0x0000FFFFu);
  return blob;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The codes of a code-table manifest, in table order (as shader blobs with
// d3d9); false on a bad line.
bool TableCodes(const std::string& manifest, const std::string& folder, std::vector<std::string>* codes, bool d3d9) {
  std::istringstream lines(manifest);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int count = 0;
    std::string file, define;
    fields >> count >> file >> define;
    if (file == "-" && count > 0) {
      codes->insert(codes->end(), std::size_t(count), std::string());
      continue;
    }
    std::string defines = Defines(fields), expanded;
    if (count <= 0 || !ReadSource(folder, file, &expanded)) {
      std::cerr << "bad manifest line: " << line << "\n";
      return false;
    }
    for (int i = 0; i < count; ++i) {
      std::string code = "#version 450 core\n#define " + define + " " + std::to_string(i) + "\n" + defines + expanded;
      if (d3d9) {
        const std::vector<std::uint8_t> blob = ShaderBlob(EndsWith(file, ".vs.glsl"), code);
        code.assign(blob.begin(), blob.end());
      }
      if (code.size() > 0xFFFF) {
        std::cerr << file << " is too long for a pack entry\n";
        return false;
      }
      codes->push_back(code);
    }
  }
  return true;
}

// n 16-bit sizes, then the codes.
std::vector<std::uint8_t> TableBytes(const std::vector<std::string>& codes) {
  std::vector<std::uint8_t> pack;
  for (const std::string& code : codes) {
    pack.push_back(std::uint8_t(code.size() & 0xFF));
    pack.push_back(std::uint8_t(code.size() >> 8));
  }
  for (const std::string& code : codes) pack.insert(pack.end(), code.begin(), code.end());
  return pack;
}

// The keyed archive of an archive manifest; false on a bad line.
bool ArchiveBytes(const std::string& manifest, const std::string& folder, std::vector<std::uint8_t>* bytes,
                  std::size_t* count, bool d3d9) {
  std::vector<ArchiveMember> members;
  std::istringstream lines(manifest);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, file, expanded;
    fields >> name >> file;
    std::string defines = Defines(fields);
    if (name.empty() || !ReadSource(folder, file, &expanded)) {
      std::cerr << "bad manifest line: " << line << "\n";
      return false;
    }
    std::string code = "#version 450 core\n" + defines + expanded;
    if (d3d9 && code.size() / 4 + 9 > 0x7FFF) {
      std::cerr << file << " is too long for one shader blob\n";
      return false;
    }
    std::vector<std::uint8_t> content =
        d3d9 ? ShaderBlob(EndsWith(name, ".vso"), code) : std::vector<std::uint8_t>(code.begin(), code.end());
    members.push_back(ArchiveMember{name, content, false});
  }
  ArchiveWriterOptions options;
  options.Keyed = true;
  *bytes = BuildArchive(members, options);
  *count = members.size();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 6 ? argv[1] : "";
  const bool plainText = mode == "--archive-text" || mode == "--d3d9-archive-text";
  const bool d3d9Table = mode == "--d3d9-table";
  const bool d3d9 = mode == "--d3d9-archive" || mode == "--d3d9-archive-text" || d3d9Table;
  const bool archive = mode == "--archive" || mode == "--archive-text" || (d3d9 && !d3d9Table);
  if (argc != 5 && !archive && !d3d9Table) {
    std::cerr << "usage: shaderpack [--archive | --d3d9-archive | --d3d9-table | --archive-text | --d3d9-archive-text] "
                 "MANIFEST SOURCE_FOLDER OUTPUT.cpp SYMBOL\n";
    return 2;
  }
  char** args = argv + (archive || d3d9Table ? 1 : 0);
  std::string manifest;
  if (!ReadFile(args[1], &manifest)) {
    std::cerr << "cannot read " << args[1] << "\n";
    return 1;
  }
  std::vector<std::uint8_t> pack;
  std::size_t count = 0;
  if (archive) {
    if (!ArchiveBytes(manifest, args[2], &pack, &count, d3d9)) return 1;
  } else {
    std::vector<std::string> codes;
    if (!TableCodes(manifest, args[2], &codes, d3d9)) return 1;
    pack = TableBytes(codes);
    count = codes.size();
  }
  std::vector<std::uint8_t> packed = LzPack(pack);
  std::string text = EncodeBase64Text(packed.data(), packed.size());
  std::ofstream out(args[3], std::ios::binary);
  out << "// Generated by tools/shaderpack from " << args[1] << "; " << count << (archive ? " members" : " codes")
      << ".\n";
  if (!plainText)
    out << (d3d9 ? "#include \"Source/Library/Main/Windows/VrGraphicsD3D9_Shader.h\"" : "#include \"Source/Library/Main/Windows/VrGraphicsD3D11.h\"")
        << "\n";
  out << "\nnamespace ViRer {\n\n";
  if (plainText)
    out << "extern char " << args[4] << "[];\nchar " << args[4] << "[] =\n";
  else
    out << "namespace {\nchar kPackText[] =\n";
  for (std::size_t at = 0; at < text.size(); at += 100) out << "    \"" << text.substr(at, 100) << "\"\n";
  if (plainText)
    out << "    ;\n";
  else
    out << "    ;\n}  // namespace\n\n"
        << (d3d9 ? "D3D9_SHADER_PACK " : "D3D11_SHADER_PACK ") << args[4] << " = {kPackText, 0};\n";
  out << "\n}  // namespace ViRer\n";
  return out ? 0 : 1;
}
