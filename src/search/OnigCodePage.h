// Which Oniguruma encoding stands for a Windows code page, so that matches
// never start or end inside a multibyte character of the page in force.
#pragma once

// The library's encoding type, declared here so that this header does not
// bring in the library's own (whose struct re_registers clashes with the
// C library's regex.h).
struct OnigEncodingTypeST;
using OnigEncodingPtr = OnigEncodingTypeST*;

#include "platform/Win32.h"

// Shift_JIS for 932, UTF-8 for 65001, the closest single-byte encoding the
// library has for the ANSI and ISO pages it knows, ASCII for any other page.
OnigEncodingPtr OnigEncodingForCodePage(UINT codePage);
// The encoding for the page in force (GetACP).
OnigEncodingPtr OnigEncodingForACP();
// Makes sure the library and every encoding above are initialised; safe to
// call from any thread, any number of times.
void EnsureOnigInitialized();
