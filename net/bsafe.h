#pragma once
// The TLS library's RSA method "BSAFE PKCS#1 RSA": each PKCS #1 v1.5 RSA operation of the
// library is carried out by the RSA toolkit, with the library key converted into a toolkit
// key object through its DER encoding. Other paddings (raw blocks for PSS signatures,
// OAEP) are not the toolkit's: they go to the library's own RSA method, so that the TLS
// library keeps working for every kind of RSA signature once this table is the default.
//
// Errors go onto the library's error queue under a library code taken at run time
// (BSAFE_ErrorLibrary), with the failing function's name, the toolkit's status as reason,
// the file "bsafe" and the line. An operation that fails answers -1 and leaves exactly one
// error of that library on the queue.

#include <openssl/types.h>

#include "kits/bsafe/BSafe.h"

const RSA_METHOD* RSA_PKCS1_BSAFE();
// Makes RSA_PKCS1_BSAFE the library's default RSA method (for keys created from now on);
// once per process, from any thread.
void BSAFE_InstallDefaultMethod();
// The error library code of this glue.
int BSAFE_ErrorLibrary();

// The table's operations: length input bytes from `from`, the result in `to` (RSA_size(key)
// bytes of room); the number of bytes produced, or -1.
int BSAFE_public_encrypt(int length, const unsigned char* from, unsigned char* to, RSA* key, int padding);
int BSAFE_public_decrypt(int length, const unsigned char* from, unsigned char* to, RSA* key, int padding);
int BSAFE_private_encrypt(int length, const unsigned char* from, unsigned char* to, RSA* key, int padding);
int BSAFE_private_decrypt(int length, const unsigned char* from, unsigned char* to, RSA* key, int padding);

// Library key to toolkit key object (made when *object is null): 1, or 0 after pushing an
// error (and with any object made here destroyed again).
int BSAFE_Public_ravu2bsafe(RSA* key, B_KEY_OBJ* object);
int BSAFE_Private_ravu2bsafe(RSA* key, B_KEY_OBJ* object);
// Toolkit key object to library key, with d2i semantics for *key: 1, or 0 after pushing an
// error.
int BSAFE_Public_bsafe2ravu(B_KEY_OBJ object, RSA** key);
int BSAFE_Private_bsafe2ravu(B_KEY_OBJ object, RSA** key);
