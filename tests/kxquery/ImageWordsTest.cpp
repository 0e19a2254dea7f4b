// What kxquery says of a DLL the loader refused as "bad EXE format": the kind its headers show,
// and the sentence for each kind.

#include "tools/kxquery/image/ImageWords.h"
#include "tests/support/PeTestImage.h"
#include "tools/kxquery/image/PeImports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kxquery::ImageKind;
using kxtest::kProviderImports;
using Image = kxtest::PeImage;

TEST(ImageWords, TellsTheKindFromTheHeaders) {
    std::vector<unsigned char> noSignature = Image(0x10b, kProviderImports).bytes();
    kxtest::putLe(noSignature, kxtest::kPeAt, 0x00004551, 4);
    std::vector<unsigned char> romImage = Image(0x10b, kProviderImports).bytes();
    kxtest::putLe(romImage, kxtest::kOptionalAt, 0x107, 2);
    std::vector<unsigned char> program = Image(0x10b, kProviderImports).bytes();
    kxtest::putLe(program, kxtest::kCharacteristicsAt, 0x0102, 2); // IMAGE_FILE_DLL cleared
    std::vector<unsigned char> program64 = Image(0x20b, kProviderImports).bytes();
    kxtest::putLe(program64, kxtest::kCharacteristicsAt, 0x0022, 2);
    const std::vector<unsigned char> text{'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 'b'};
    const std::vector<unsigned char> whole = Image(0x10b, kProviderImports).bytes();
    // Cut after the optional header's magic: the loader refuses it, the headers still say PE32.
    const std::vector<unsigned char> cut(whole.begin(), whole.begin() + kxtest::kOptionalAt + 2);
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        ImageKind kind;
    } cases[] = {
        {"a 32-bit image", Image(0x10b, kProviderImports).bytes(), ImageKind::Pe32},
        {"a 64-bit image", Image(0x20b, kProviderImports).bytes(), ImageKind::Pe32Plus},
        {"a 32-bit image cut short", cut, ImageKind::Pe32},
        {"a 32-bit program", program, ImageKind::Program},
        {"a 64-bit program", program64, ImageKind::Program},
        {"text", text, ImageKind::NotPe},
        {"nothing", {}, ImageKind::NotPe},
        {"no PE signature", noSignature, ImageKind::NotPe},
        {"an optional header of no known kind", romImage, ImageKind::NotPe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kxquery::imageKind(c.bytes), c.kind);
    }
}

TEST(ImageWords, SaysWhatTheFileIsAndWhatToDo) {
    const struct {
        ImageKind kind;
        const char* sentence;
    } cases[] = {
        {ImageKind::Pe32Plus, "C:/KX\\KXFwScan.dll is a 64-bit DLL; a 32-bit program loads only "
                              "32-bit DLLs: use the 32-bit build of KXFwScan.dll"},
        {ImageKind::NotPe, "C:/KX\\KXFwScan.dll is not a Windows DLL; the file holds no Windows "
                           "image: put the real KXFwScan.dll in its place"},
        {ImageKind::Pe32, "C:/KX\\KXFwScan.dll is a 32-bit DLL the loader refused; its headers "
                          "are sound but the rest is damaged or cut short: copy KXFwScan.dll "
                          "again from its package"},
        {ImageKind::Program, "C:/KX\\KXFwScan.dll is a Windows program, not a DLL; give the "
                             "path of KXFwScan.dll itself"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kxquery::badFormatSentence("C:/KX\\KXFwScan.dll", c.kind), c.sentence);
    }
    EXPECT_EQ(kxquery::imageWords(ImageKind::Pe32Plus, "KXProvider.dll").what, "a 64-bit DLL");
    EXPECT_EQ(kxquery::badFormatSentence("KXProvider.dll", ImageKind::NotPe).substr(0, 36),
              "KXProvider.dll is not a Windows DLL;");
}

} // namespace
