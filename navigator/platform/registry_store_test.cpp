#include "platform/registry_store.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using quellory::platform::RegistryStore;
using quellory::platform::RegistryValue;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

constexpr const char* kExport =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quellory\\113]\r\n"
    "\"ExePath\"=\"/opt/q/dvd \\\"ripper\\\"\\\\bin\"\r\n"
    "\"Version\"=dword:0000002a\r\n"
    "\"Blob\"=hex:01,02,\\\r\n"
    "  ff\r\n"
    "\"Expand\"=hex(2):41,00,00,00\r\n"
    "@=\"default\"\r\n"
    "\r\n"
    "; a comment\r\n"
    "[HKEY_CURRENT_USER\\Software\\Quellory\\999]\r\n"
    "\"ExePath\"=\"/elsewhere\"\r\n";

TEST(RegistryStore, ReadsKeysAndTypedValuesOfAnExport) {
    RegistryStore store;
    ASSERT_TRUE(store.Merge(kExport));
    const RegistryValue* path = store.Value("SoftWare\\Quellory\\113", "exepath");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->type, RegistryValue::Type::String);
    EXPECT_EQ(path->text, "/opt/q/dvd \"ripper\"\\bin");

    const RegistryValue* version = store.Value("software\\quellory\\113", "Version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->type, RegistryValue::Type::Dword);
    EXPECT_EQ(version->dword, 42u);

    const RegistryValue* blob = store.Value("SOFTWARE\\QUELLORY\\113", "Blob");
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->type, RegistryValue::Type::Binary);
    EXPECT_THAT(blob->bytes, ElementsAre(1, 2, 0xff));
    EXPECT_EQ(store.Value("SOFTWARE\\Quellory\\113", "Expand")->type, RegistryValue::Type::Other);
    EXPECT_EQ(store.Value("SOFTWARE\\Quellory\\113", "")->text, "default");

    // Other roots are not part of HKEY_LOCAL_MACHINE.
    EXPECT_THAT(*store.SubKeyNames("SoftWare\\Quellory"), ElementsAre("113"));
    EXPECT_FALSE(store.KeyExists("Software\\Quellory\\999"));
}

TEST(RegistryStore, ParentKeysExistAndSubkeysKeepTheirSpelling) {
    RegistryStore store;
    ASSERT_TRUE(store.Merge("REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Quellory\\0113]\n"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QUELLORY\\Tools]\n"));
    EXPECT_TRUE(store.KeyExists("software"));
    EXPECT_THAT(*store.SubKeyNames("SoftWare\\Quellory"), UnorderedElementsAre("0113", "Tools"));
    EXPECT_FALSE(store.SubKeyNames("SoftWare\\Missing").has_value());
}

TEST(RegistryStore, MalformedTextIsRefusedWholeAndChangesNothing) {
    const char* malformed[] = {
        "",
        "not a registry export\n[HKEY_LOCAL_MACHINE\\A]\n",
        "Windows Registry Editor Version 5.00\n\"ExePath\"=\"value before any key\"\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"unterminated\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"bad \\q escape\"\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:123456789\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex:1,zz\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n\"x\" \"no equals\"\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n[HKEY_LOCAL_MACHINE\\B]\ngarbage\n",
        "\xFF\xFE\x00\xD8",
    };
    for (const char* text : malformed) {
        RegistryStore store;
        EXPECT_FALSE(store.Merge(text)) << text;
        EXPECT_FALSE(store.KeyExists("A")) << text;
    }
}

TEST(RegistryStore, FolderMergesFilesInNameOrderAndSkipsBadOnes) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir.filePath(name).toStdString(), std::ios::binary) << bytes;
    };
    write("10-first.reg",
          "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Software\\Quellory\\113]\n"
          "\"ExePath\"=\"/first\"\n[HKEY_LOCAL_MACHINE\\Software\\Quellory\\114]\n\"ExePath\"=\"/gone\"\n");
    write("20-second.reg",
          "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Software\\Quellory\\113]\n"
          "\"ExePath\"=\"/second\"\n[-HKEY_LOCAL_MACHINE\\Software\\Quellory\\114]\n");
    write("30-broken.reg", "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Software\\Quellory\\115]\n"
                           "\"ExePath\"=oops\n");
    write("40-other.txt", "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Software\\Quellory\\116]\n");
    // UTF-16LE with BOM, as the registry editor exports.
    std::string wide = "\xFF\xFE";
    for (char c : std::string("Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\Software\\Quellory\\117]\r\n"
                              "\"ExePath\"=\"/wide\"\r\n")) {
        wide += c;
        wide += '\0';
    }
    write("50-wide.reg", wide);

    const RegistryStore store = RegistryStore::LoadFolder(dir.path().toStdString());
    EXPECT_THAT(*store.SubKeyNames("SOFTWARE\\Quellory"), UnorderedElementsAre("113", "117"));
    EXPECT_EQ(store.Value("SOFTWARE\\Quellory\\113", "ExePath")->text, "/second");
    EXPECT_EQ(store.Value("SOFTWARE\\Quellory\\117", "ExePath")->text, "/wide");
}

TEST(RegistryStore, MissingFolderIsAnEmptyRegistry) {
    const RegistryStore store = RegistryStore::LoadFolder("/nonexistent/registry.d");
    EXPECT_FALSE(store.KeyExists("Software"));
}

}  // namespace

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\A]\r\n";

TEST(RegistryStore, TypedHexNeedsAHexadecimalTypeAndNeverThrows) {
    // Letters whose case-folded form is longer or shorter in UTF-8 (Ⱥ, K as
    // the Kelvin sign), and bytes that are no UTF-8 at all.
    const char* refused[] = {
        "\"x\"=hex(\xC8\xBA\xC8\xBA\xC8\xBA\xC8\xBA):00\r\n",
        "\"x\"=hex(\xE2\x84\xAA):00\r\n",
        "\"x\"=hex(\xFF\xFE\xFD):00\r\n",
        "\"x\"=hex(zz):00\r\n",
        "\"x\"=hex():00\r\n",
        "\"x\"=hex(123456789):00\r\n",
        "\"x\"=\xC8\xBA\xC8\xBA\xC8\xBA:00\r\n",
    };
    for (const char* line : refused) {
        RegistryStore store;
        EXPECT_FALSE(store.Merge(std::string(kHeader) + line)) << line;
        EXPECT_FALSE(store.KeyExists("A")) << line;
    }
    RegistryStore store;
    ASSERT_TRUE(store.Merge(std::string(kHeader) + "\"a\"=hex(7):41,00\r\n\"b\"=HEX(B):00\r\n\"c\"=Hex(0):\r\n"));
    EXPECT_EQ(store.Value("A", "a")->type, RegistryValue::Type::Other);
    EXPECT_THAT(store.Value("A", "a")->bytes, ElementsAre(0x41, 0));
    EXPECT_TRUE(store.Value("A", "c")->bytes.empty());
}

TEST(RegistryStore, ValueNameWithEqualsSignContinuesOnTheNextLine) {
    RegistryStore store;
    ASSERT_TRUE(store.Merge(std::string(kHeader) + "\"=\" = hex(7):0A,\\\r\n  40\r\n\"a=b\"=hex:01,\\\r\n  02,\\\r\n  03\r\n"));
    EXPECT_THAT(store.Value("A", "=")->bytes, ElementsAre(0x0A, 0x40));
    EXPECT_THAT(store.Value("A", "a=b")->bytes, ElementsAre(1, 2, 3));
}

TEST(RegistryStore, AValueOverItsLimitRefusesTheFile) {
    std::string text = std::string(kHeader) + "\"big\"=hex:00,\\\r\n";
    const std::string line = "  00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,\\\r\n";
    // The data counts without the blanks and line breaks around its pieces.
    while (text.size() < RegistryStore::kMaxValueBytes / 9 * 10) text += line;
    text += "  00\r\n";
    ASSERT_LT(text.size(), RegistryStore::kMaxFileBytes);
    RegistryStore store;
    EXPECT_FALSE(store.Merge(text));
    EXPECT_FALSE(store.KeyExists("A"));
}

TEST(RegistryStore, FolderSkipsAFileOverTheLimitAMalformedOneAndABrokenLinkAndKeepsTheRest) {
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(name).toStdString(); };
    const auto product = [](int id) {
        return "Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\Software\\Quellory\\" +
               std::to_string(id) + "]\r\n\"ExePath\"=\"/opt/" + std::to_string(id) + "\"\r\n";
    };
    std::ofstream(path("10-good.reg"), std::ios::binary) << product(113);
    // Well formed but past the size limit: a comment line runs to the end.
    {
        std::ofstream(path("20-huge.reg"), std::ios::binary) << product(114) << ";";
        std::filesystem::resize_file(path("20-huge.reg"), RegistryStore::kMaxFileBytes + 1);
    }
    std::ofstream(path("30-bad-type.reg"), std::ios::binary)
        << product(115) << "\"x\"=hex(\xC8\xBA\xC8\xBA\xC8\xBA\xC8\xBA):00\r\n";
    std::filesystem::create_symlink(path("no-such-file"), path("35-dangling.reg"));
    std::ofstream(path("40-good.reg"), std::ios::binary) << product(116);

    const RegistryStore store = RegistryStore::LoadFolder(dir.path().toStdString());
    EXPECT_THAT(*store.SubKeyNames("SOFTWARE\\Quellory"), UnorderedElementsAre("113", "116"));
}

TEST(RegistryStore, DeletingAKeyRemovesOnlyItsOwnSubtree) {
    RegistryStore store;
    ASSERT_TRUE(store.Merge("REGEDIT4\n[HKEY_LOCAL_MACHINE\\Q\\1\\x]\n[HKEY_LOCAL_MACHINE\\Q\\10]\n"
                            "[HKEY_LOCAL_MACHINE\\Q\\1!]\n[-HKEY_LOCAL_MACHINE\\Q\\1]\n"));
    EXPECT_FALSE(store.KeyExists("Q\\1"));
    EXPECT_FALSE(store.KeyExists("Q\\1\\x"));
    EXPECT_THAT(*store.SubKeyNames("Q"), UnorderedElementsAre("10", "1!"));
}

}  // namespace
