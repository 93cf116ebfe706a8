#include "elf_exports.h"

#include "contract_checks.h"

#include <elf.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

namespace quellory::plugin_check {
namespace {

template <typename T>
bool Read(const std::string& bytes, uint64_t offset, T* out) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    std::memcpy(out, bytes.data() + offset, sizeof(T));
    return true;
}

template <typename Ehdr, typename Shdr, typename Sym>
std::optional<std::vector<std::string>> Symbols(const std::string& bytes, std::string* error) {
    Ehdr header;
    if (!Read(bytes, 0, &header) || header.e_shentsize != sizeof(Shdr)) {
        *error = "truncated ELF header";
        return std::nullopt;
    }
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Shdr section;
        if (!Read(bytes, header.e_shoff + uint64_t(i) * sizeof(Shdr), &section)) break;
        if (section.sh_type != SHT_DYNSYM) continue;
        Shdr strings;
        if (!Read(bytes, header.e_shoff + uint64_t(section.sh_link) * sizeof(Shdr), &strings) ||
            strings.sh_offset > bytes.size() || bytes.size() - strings.sh_offset < strings.sh_size) {
            *error = "dynamic string table out of the file";
            return std::nullopt;
        }
        std::vector<std::string> names;
        for (uint64_t at = 0; at + sizeof(Sym) <= section.sh_size; at += sizeof(Sym)) {
            Sym symbol;
            if (!Read(bytes, section.sh_offset + at, &symbol)) break;
            const unsigned binding = symbol.st_info >> 4;
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_shndx == SHN_ABS) continue;
            if (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE) continue;
            if (symbol.st_name >= strings.sh_size) continue;
            const char* name = bytes.data() + strings.sh_offset + symbol.st_name;
            names.emplace_back(name, strnlen(name, strings.sh_size - symbol.st_name));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    *error = "no dynamic symbol table";
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> DefinedDynamicSymbols(const std::filesystem::path& file,
                                                              std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = "cannot be read";
        return std::nullopt;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < EI_NIDENT || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0) {
        *error = "not an ELF file";
        return std::nullopt;
    }
    const bool littleHost = std::endian::native == std::endian::little;
    if ((bytes[EI_DATA] == ELFDATA2LSB) != littleHost) {
        *error = "ELF file of the other byte order";
        return std::nullopt;
    }
    if (bytes[EI_CLASS] == ELFCLASS64) return Symbols<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(bytes, error);
    if (bytes[EI_CLASS] == ELFCLASS32) return Symbols<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(bytes, error);
    *error = "unknown ELF class";
    return std::nullopt;
}

void CheckExports(const std::filesystem::path& library, Failures& failures) {
    std::string error;
    auto names = DefinedDynamicSymbols(library, &error);
    if (!names) {
        failures.Add(library.string() + ": " + error);
        return;
    }
    const std::vector<std::string> expected = {"GetEncoders", "GetFileFormats"};
    for (const std::string& name : expected)
        if (!std::binary_search(names->begin(), names->end(), name)) failures.Add("does not export " + name);
    for (const std::string& name : *names)
        if (!std::binary_search(expected.begin(), expected.end(), name)) failures.Add("also exports " + name);
}

}  // namespace quellory::plugin_check
