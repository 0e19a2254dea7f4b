#pragma once

// What kxquery says of a DLL that the loader refused as "bad EXE format" (error 193): what the
// file's headers show it to be and what to do. That error means the file was found and is the
// wrong kind, so the advice for a missing file (the bin path, its backslash) would send the
// reader the wrong way.
//
//   kxquery::badFormatSentence("C:\\KX\\KXFwScan.dll", kxquery::ImageKind::Pe32Plus)
//   // "C:\KX\KXFwScan.dll is a 64-bit DLL; a 32-bit program loads only 32-bit DLLs: use the
//   //  32-bit build of KXFwScan.dll"

#include "PeImports.h"

#include <string>
#include <string_view>

namespace kxquery {

struct ImageWords {
    std::string what;   // "a 64-bit DLL", "not a Windows DLL", "a 32-bit DLL the loader refused"
    std::string advice; // what to do about it
};

// The words for an image of that kind named fileName ("KXFwScan.dll").
ImageWords imageWords(ImageKind kind, std::string_view fileName);

// "<path> is <what>; <advice>".
std::string badFormatSentence(std::string_view path, ImageKind kind);

} // namespace kxquery
