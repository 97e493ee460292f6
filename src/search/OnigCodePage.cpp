#include "search/OnigCodePage.h"

#include <oniguruma.h>

#include <mutex>

OnigEncoding OnigEncodingForCodePage(UINT codePage) {
  switch (codePage) {
    case 932:
      return ONIG_ENCODING_SJIS;
    case CP_UTF8:
      return ONIG_ENCODING_UTF8;
    case 20932:
    case 51932:
      return ONIG_ENCODING_EUC_JP;
    case 936:
    case 54936:
      // GBK bytes are a subset of GB18030's, framed the same way.
      return ONIG_ENCODING_GB18030;
    case 949:
      // Unified Hangul Code: lead 0x81-0xFE, trail 0x41-0xFE, always two
      // bytes. GB18030 frames such pairs alike (its four-byte form needs a
      // digit as second byte, which UHC never has); EUC-KR would split the
      // extended pairs and let their ASCII trail bytes match.
      return ONIG_ENCODING_GB18030;
    case 51949:
      return ONIG_ENCODING_EUC_KR;
    case 950:
      return ONIG_ENCODING_BIG5;
    case 1251:
      return ONIG_ENCODING_CP1251;
    // The Windows ANSI pages differ from their ISO counterparts only in
    // punctuation, which no case folding touches (folding is ASCII-only).
    case 1252:
    case 28591:
      return ONIG_ENCODING_ISO_8859_1;
    case 1250:
    case 28592:
      return ONIG_ENCODING_ISO_8859_2;
    case 28593:
      return ONIG_ENCODING_ISO_8859_3;
    case 28594:
      return ONIG_ENCODING_ISO_8859_4;
    case 28595:
      return ONIG_ENCODING_ISO_8859_5;
    case 1256:
    case 28596:
      return ONIG_ENCODING_ISO_8859_6;
    case 1253:
    case 28597:
      return ONIG_ENCODING_ISO_8859_7;
    case 1255:
    case 28598:
      return ONIG_ENCODING_ISO_8859_8;
    case 1254:
    case 28599:
      return ONIG_ENCODING_ISO_8859_9;
    case 874:
      return ONIG_ENCODING_ISO_8859_11;
    case 1257:
    case 28603:
      return ONIG_ENCODING_ISO_8859_13;
    case 28605:
      return ONIG_ENCODING_ISO_8859_15;
    case 20866:
      return ONIG_ENCODING_KOI8_R;
    default:
      return ONIG_ENCODING_ASCII;
  }
}

OnigEncoding OnigEncodingForACP() { return OnigEncodingForCodePage(GetACP()); }

void EnsureOnigInitialized() {
  static std::once_flag once;
  std::call_once(once, [] {
    OnigEncoding all[] = {
        ONIG_ENCODING_ASCII,       ONIG_ENCODING_SJIS,        ONIG_ENCODING_UTF8,
        ONIG_ENCODING_EUC_JP,      ONIG_ENCODING_GB18030,     ONIG_ENCODING_EUC_KR,
        ONIG_ENCODING_BIG5,        ONIG_ENCODING_CP1251,      ONIG_ENCODING_ISO_8859_1,
        ONIG_ENCODING_ISO_8859_2,  ONIG_ENCODING_ISO_8859_3,  ONIG_ENCODING_ISO_8859_4,
        ONIG_ENCODING_ISO_8859_5,  ONIG_ENCODING_ISO_8859_6,  ONIG_ENCODING_ISO_8859_7,
        ONIG_ENCODING_ISO_8859_8,  ONIG_ENCODING_ISO_8859_9,  ONIG_ENCODING_ISO_8859_11,
        ONIG_ENCODING_ISO_8859_13, ONIG_ENCODING_ISO_8859_15, ONIG_ENCODING_KOI8_R,
    };
    onig_initialize(all, static_cast<int>(sizeof(all) / sizeof(all[0])));
  });
}
