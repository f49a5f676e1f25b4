/*
 * Gives each kind of typed value a distinct four-character code, so that code holding untyped
 * bytes can tell how to read them.
 */
#pragma once
// Type codes of typed values: message fields, file attributes, clipboard data.

#include "zel/support/SupportDefs.h"

// The fixed underlying type lets these names pass as a type_code without a cast.
enum : type_code {
    Z_ANY_TYPE = ZFourCC("ANYT"),
    Z_BOOL_TYPE = ZFourCC("BOOL"),
    Z_CHAR_TYPE = ZFourCC("CHAR"),
    Z_DOUBLE_TYPE = ZFourCC("DBLE"),
    Z_FLOAT_TYPE = ZFourCC("FLOT"),
    // Spellings need not match the names: int8 is BYTE, int16 SHRT, int32 LONG and int64 LLNG.
    Z_INT8_TYPE = ZFourCC("BYTE"),
    Z_INT16_TYPE = ZFourCC("SHRT"),
    Z_INT32_TYPE = ZFourCC("LONG"),
    Z_INT64_TYPE = ZFourCC("LLNG"),
    Z_UINT8_TYPE = ZFourCC("UBYT"),
    Z_UINT16_TYPE = ZFourCC("USHT"),
    Z_UINT32_TYPE = ZFourCC("ULNG"),
    Z_UINT64_TYPE = ZFourCC("ULLG"),
    Z_STRING_TYPE = ZFourCC("CSTR"),
    Z_MIME_STRING_TYPE = ZFourCC("MIMS"),
    Z_POINTER_TYPE = ZFourCC("PNTR"),
    Z_POINT_TYPE = ZFourCC("BPNT"),
    Z_RECT_TYPE = ZFourCC("RECT"),
    Z_REF_TYPE = ZFourCC("RREF"),
    Z_MESSAGE_TYPE = ZFourCC("MSGG"),
    Z_MESSENGER_TYPE = ZFourCC("MSNG"),
    Z_RAW_TYPE = ZFourCC("RAWT"),
    Z_RGB_COLOR_TYPE = ZFourCC("RGBC"),
    Z_TIME_TYPE = ZFourCC("TIME"),
    Z_SIZE_T_TYPE = ZFourCC("SIZT"),
    Z_OFF_T_TYPE = ZFourCC("OFFT"),
};
