/* A text converter for the tests, built in several variants (CNV_* below) from this one file.
   Its format is plain text: import makes one RTF paragraph of each line, handing the RTF over in
   blocks larger than the buffer the program gives (so the buffer must grow) with percentages;
   export reads the RTF back and writes the text of its paragraphs, one line each.

   CNV_INIT_FAILS     InitConverter32 answers 0.
   CNV_OWN_ERROR      both conversions answer the converter's own error code -5.
   CNV_NO_IMPORT      no ForeignToRtf32.
   CNV_MINIMAL        no RegisterApp and no UninitConverter.
   CNV_OVERREPORT     import claims more bytes than its buffer holds. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "formats/rtf/RVTextConverterAPI.h"

#define EXPORTED __attribute__((visibility("default")))
#define BLOCK 5000

static int Initialised;

EXPORTED long InitConverter32(void* hwndMain, const char* szModule) {
  (void)hwndMain;
  if (!szModule || !*szModule) return 0;
#ifdef CNV_INIT_FAILS
  return 0;
#else
  Initialised = 1;
  return 1;
#endif
}

#ifndef CNV_MINIMAL
EXPORTED RVCNV_HANDLE RegisterApp(unsigned long lFlags, const void* lpRegApp) {
  const unsigned char* d = (const unsigned char*)lpRegApp;
  (void)lFlags;
  /* The registration data is 11 bytes long and says so. */
  if (!d || d[0] != 11 || d[1] != 0) return NULL;
  return RVCnvGlobalAlloc(0x42, 16);
}

EXPORTED void UninitConverter(void) { Initialised = 0; }
#endif

static const char* Name(RVCNV_HANDLE h) { return (const char*)RVCnvGlobalLock(h); }

#ifndef CNV_NO_IMPORT
/* Hands Data over through ghBuff in blocks of BLOCK bytes, growing the buffer first. */
static long Hand(RVCNV_HANDLE ghBuff, const char* Data, size_t Size, RVCnvForeignToRtfCallback Out) {
  size_t done = 0;
  if (RVCnvGlobalSize(ghBuff) < BLOCK && !RVCnvGlobalReAlloc(ghBuff, BLOCK, 0x42)) return -2;
  while (done < Size) {
    size_t n = Size - done < BLOCK ? Size - done : BLOCK;
    char* p = (char*)RVCnvGlobalLock(ghBuff);
    memcpy(p, Data + done, n);
    RVCnvGlobalUnlock(ghBuff);
    done += n;
#ifdef CNV_OVERREPORT
    n = RVCnvGlobalSize(ghBuff) + 100;
#endif
    if (Out((long)n, (long)(done * 100 / Size)) != 0) return -3;
  }
  return 0;
}
#endif

#ifndef CNV_NO_IMPORT
EXPORTED short ForeignToRtf32(RVCNV_HANDLE ghszFile, void* pstgForeign, RVCNV_HANDLE ghBuff, RVCNV_HANDLE ghszClass,
                              RVCNV_HANDLE ghszSubset, RVCnvForeignToRtfCallback lpfnOut) {
  FILE* f;
  char* rtf;
  size_t len = 0, cap = 1 << 16;
  int c;
  long r;
  (void)pstgForeign;
  (void)ghszClass;
  (void)ghszSubset;
  if (!Initialised) return -10;
#ifdef CNV_OWN_ERROR
  return -5;
#endif
  f = fopen(Name(ghszFile), "rb");
  RVCnvGlobalUnlock(ghszFile);
  if (!f) return -1;
  rtf = malloc(cap);
  len += (size_t)sprintf(rtf, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n");
  while ((c = fgetc(f)) != EOF) {
    if (len + 16 > cap) rtf = realloc(rtf, cap *= 2);
    if (c == '\n') {
      len += (size_t)sprintf(rtf + len, "\\par\n");
    } else if (c == '\\' || c == '{' || c == '}') {
      rtf[len++] = '\\';
      rtf[len++] = (char)c;
    } else if (c >= 0x80 || c < 0x20) {
      len += (size_t)sprintf(rtf + len, "\\'%02x", c);
    } else {
      rtf[len++] = (char)c;
    }
  }
  fclose(f);
  rtf[len++] = '}';
  r = Hand(ghBuff, rtf, len, lpfnOut);
  free(rtf);
  return (short)r;
}
#endif

/* The text of RTF: paragraphs as lines, destinations and control words left out. */
static void WriteText(FILE* f, const char* s, size_t n) {
  int depth = 0, skipFrom = -1, uc = 1, pendingSkip = 0;
  size_t i = 0;
  while (i < n) {
    char c = s[i];
    if (c == '{') {
      ++depth;
      ++i;
      if (skipFrom < 0 && i + 1 < n && s[i] == '\\' && s[i + 1] == '*') skipFrom = depth;
      continue;
    }
    if (c == '}') {
      if (skipFrom == depth) skipFrom = -1;
      --depth;
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c == '\\') {
      char word[32];
      size_t w = 0;
      long param = 0;
      int hasParam = 0, neg = 0;
      ++i;
      if (i >= n) break;
      if (s[i] == '\\' || s[i] == '{' || s[i] == '}') {
        if (skipFrom < 0) fputc(s[i], f);
        ++i;
        continue;
      }
      if (s[i] == '\'') {
        unsigned v = 0;
        if (i + 2 < n) sscanf(s + i + 1, "%2x", &v);
        i += 3;
        if (pendingSkip) {
          --pendingSkip;
        } else if (skipFrom < 0) {
          fputc((int)v, f);
        }
        continue;
      }
      while (i < n && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z')) && w < sizeof word - 1)
        word[w++] = s[i++];
      word[w] = 0;
      if (i < n && s[i] == '-') {
        neg = 1;
        ++i;
      }
      while (i < n && s[i] >= '0' && s[i] <= '9') {
        param = param * 10 + (s[i++] - '0');
        hasParam = 1;
      }
      if (neg) param = -param;
      if (i < n && s[i] == ' ') ++i;
      if (w == 0) {
        ++i; /* a control symbol other than the three above */
        continue;
      }
      if (!strcmp(word, "fonttbl") || !strcmp(word, "colortbl") || !strcmp(word, "stylesheet") ||
          !strcmp(word, "info") || !strcmp(word, "listtable") || !strcmp(word, "listoverridetable") ||
          !strcmp(word, "listtext") || !strcmp(word, "pntext") || !strcmp(word, "header") ||
          !strcmp(word, "footer") || !strcmp(word, "pict") || !strcmp(word, "fldinst")) {
        if (skipFrom < 0) skipFrom = depth;
      } else if (skipFrom >= 0) {
      } else if (!strcmp(word, "par") || !strcmp(word, "line")) {
        fputc('\n', f);
      } else if (!strcmp(word, "tab")) {
        fputc('\t', f);
      } else if (!strcmp(word, "uc") && hasParam) {
        uc = (int)param;
      } else if (!strcmp(word, "u") && hasParam) {
        unsigned long u = (unsigned long)(param < 0 ? param + 65536 : param);
        if (u < 0x80) {
          fputc((int)u, f);
        } else if (u < 0x800) {
          fputc((int)(0xC0 | (u >> 6)), f);
          fputc((int)(0x80 | (u & 0x3F)), f);
        } else {
          fputc((int)(0xE0 | (u >> 12)), f);
          fputc((int)(0x80 | ((u >> 6) & 0x3F)), f);
          fputc((int)(0x80 | (u & 0x3F)), f);
        }
        pendingSkip = uc;
      }
      continue;
    }
    if (pendingSkip) {
      --pendingSkip;
    } else if (skipFrom < 0) {
      fputc(c, f);
    }
    ++i;
  }
}

EXPORTED short RtfToForeign32(RVCNV_HANDLE ghszFile, void* pstgForeign, RVCNV_HANDLE ghBuff, RVCNV_HANDLE ghszClass,
                              RVCnvRtfToForeignCallback lpfnIn) {
  char* rtf = NULL;
  size_t len = 0;
  long n;
  FILE* f;
  (void)pstgForeign;
  if (!Initialised || !ghszClass || !*Name(ghszClass)) return -10;
  RVCnvGlobalUnlock(ghszClass);
#ifdef CNV_OWN_ERROR
  return -5;
#endif
  while ((n = lpfnIn(0, 0)) > 0) {
    rtf = realloc(rtf, len + (size_t)n);
    memcpy(rtf + len, RVCnvGlobalLock(ghBuff), (size_t)n);
    RVCnvGlobalUnlock(ghBuff);
    len += (size_t)n;
  }
  if (n < 0) {
    free(rtf);
    return -4;
  }
  f = fopen(Name(ghszFile), "wb");
  RVCnvGlobalUnlock(ghszFile);
  if (!f) {
    free(rtf);
    return -1;
  }
  WriteText(f, rtf ? rtf : "", len);
  fclose(f);
  free(rtf);
  return 0;
}
