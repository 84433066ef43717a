/* What a text converter is to this program: a shared library that converts between a format of
   its own and RTF, exporting the C entry points below. The program lists the installed converters
   in "text-converters.ini" (see README.md) and loads one for each conversion.

   Import: ForeignToRtf32 reads the file named in ghszFile and hands RTF over in ghBuff, calling
   lpfnOut(cchBuff, nPercent) each time cchBuff bytes of it are ready (it may grow ghBuff first).
   Export: RtfToForeign32 calls lpfnIn(0, 0) for more RTF, which the program puts in ghBuff and
   whose byte count it returns (0 at the end), and writes the file named in ghszFile.

   Handles are the program's memory blocks: a converter reaches their bytes through the
   RVCnvGlobal* functions, which the program exports. File and class names in them are UTF-8 and
   end with a zero byte. This header is plain C so that converters can be written in C. */
#ifndef TAVRELO_TEXT_CONVERTER_API_H
#define TAVRELO_TEXT_CONVERTER_API_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* RVCNV_HANDLE;

/* The callbacks the program passes. */
typedef long (*RVCnvForeignToRtfCallback)(long cchBuff, long nPercent);
typedef long (*RVCnvRtfToForeignCallback)(long rgfOptions, long nReserved);

/* The entry points a converter exports, by these names. RegisterApp and UninitConverter are
   optional. InitConverter32 answers 0 on failure; the two conversions answer 0 on success and
   their own (negative) error codes otherwise. */
typedef long (*TRVCnvInitConverter32)(void* hwndMain, const char* szModule);
typedef RVCNV_HANDLE (*TRVCnvRegisterApp)(unsigned long lFlags, const void* lpRegApp);
typedef short (*TRVCnvForeignToRtf32)(RVCNV_HANDLE ghszFile, void* pstgForeign, RVCNV_HANDLE ghBuff,
                                      RVCNV_HANDLE ghszClass, RVCNV_HANDLE ghszSubset,
                                      RVCnvForeignToRtfCallback lpfnOut);
typedef short (*TRVCnvRtfToForeign32)(RVCNV_HANDLE ghszFile, void* pstgForeign, RVCNV_HANDLE ghBuff,
                                      RVCNV_HANDLE ghszClass, RVCnvRtfToForeignCallback lpfnIn);
typedef void (*TRVCnvUninitConverter)(void);

/* The program's memory blocks, for converters. A block that RegisterApp answers must come from
   RVCnvGlobalAlloc; the program frees it. */
RVCNV_HANDLE RVCnvGlobalAlloc(unsigned Flags, size_t Bytes);
RVCNV_HANDLE RVCnvGlobalReAlloc(RVCNV_HANDLE Block, size_t Bytes, unsigned Flags);
void* RVCnvGlobalLock(RVCNV_HANDLE Block);
int RVCnvGlobalUnlock(RVCNV_HANDLE Block);
size_t RVCnvGlobalSize(RVCNV_HANDLE Block);
RVCNV_HANDLE RVCnvGlobalFree(RVCNV_HANDLE Block);

/* Another program a converter runs: RVCnvProcessStart starts Path with Argv (ending with a null),
   its standard input empty and its output dropped, in a process group of its own that the program
   ends when it ends itself (on a normal exit and on SIGTERM, SIGHUP or SIGINT); it answers the
   process id, -1 when the program could not be started. RVCnvProcessEnd ends the whole group; the
   converter then reaps the process (waitpid). */
long RVCnvProcessStart(const char* Path, char* const Argv[]);
void RVCnvProcessEnd(long Pid);

#ifdef __cplusplus
}
#endif

#endif
