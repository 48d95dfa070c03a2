// The one place the Ogg Vorbis reader's implementation is compiled (only its header facts
// are used: channels, rate and length).
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>
