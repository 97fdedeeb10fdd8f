#include "common/mbcs/mbcs.h"

int32_t singleByteCP = -1;
int16_t SBCSmode = 0;
unsigned char DbcsCodeRange[20] = {};

int mcinit() {
    singleByteCP = 1;
    SBCSmode = 1;
    return 1;
}
