#pragma once
/* The DSP plugin interface. A plugin library exports one C function under the name
   DSP_PLUGIN_ENTRY_POINT, which returns the library's header record; the header hands
   out module records. Both records keep this field order, with pointers at their natural
   size, so host and library must agree on this file. Plain C so any compiler can use it. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DSP_PLUGIN_ENTRY_POINT "winampDSPGetHeader"

typedef struct TDspModule TDspModule;

struct TDspModule {
  const char* description;  /* the module's name, for the library's own use */
  void* parentWindow;       /* written by the host before initialisation */
  void* instance;           /* the library's handle, written by the host */
  int32_t sampleRate;       /* written by the host: 44100 */
  int32_t channels;         /* written by the host: 2 */
  /* Frames of 16-bit interleaved stereo in the next process call. The host writes it
     before each call and advances by what the library leaves here afterwards. */
  int32_t frames;
  int32_t reserved1;
  int32_t (*init)(TDspModule* module); /* 0 = success */
  void (*config)(TDspModule* module);  /* called once right after a successful init */
  int32_t (*process)(TDspModule* module, int16_t* samples); /* in place; result ignored */
  void* userData;           /* the library's own */
  void* reserved2;
  void (*quit)(TDspModule* module);    /* called before the host drops the module */
};

typedef struct TDspHeader {
  int32_t version;
  const char* description;
  TDspModule* (*getModule)(int32_t index); /* none past the last module */
} TDspHeader;

typedef TDspHeader* (*TDspGetHeader)(void);

#ifdef __cplusplus
}
#endif
