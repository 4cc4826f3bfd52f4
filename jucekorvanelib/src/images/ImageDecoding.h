#ifndef QNX_IMAGE_DECODING_H
#define QNX_IMAGE_DECODING_H
/* PNG, JPEG and GIF decoding that survives damaged files: libpng and libjpeg driven with their
 * own error protocols (an error handler that jumps back out of the library, never one that returns
 * into it), giflib with its checked decoder, for images that do not come with the bundle. C, so
 * that nothing between the jump and its target has a destructor to skip. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/** What the first bytes of a file say it is. */
enum QnxImageKind
{
    kQnxImageUnknown = 0,
    kQnxImagePng = 1,
    kQnxImageJpeg = 2,
    kQnxImageGif = 3
};

/** Larger images are refused: each side, and all pixels together (4 bytes each). */
enum
{
    kQnxImageMaxSide = 65500,
    kQnxImageMaxPixels = 64 * 1024 * 1024
};

/** A decoded image: `width` x `height` pixels of 4 bytes, red, green, blue and alpha (straight, not
 * premultiplied), row after row; `pixels` is owned (QnxFreeDecodedImage). `hasAlpha` tells whether
 * the file had transparency. On refusal `pixels` is null and `message` says why. */
typedef struct QnxDecodedImage
{
    unsigned char* pixels;
    int width;
    int height;
    int hasAlpha;
    char message[200];
} QnxDecodedImage;

enum QnxImageKind QnxImageKindOf(const unsigned char* data, size_t size);

/** 1 when the image was decoded, 0 when it was refused (damaged, truncated, too large, out of
 * memory). Thread-safe; never ends the process, never leaves by a jump. */
int QnxDecodePng(const unsigned char* data, size_t size, QnxDecodedImage* out);
int QnxDecodeJpeg(const unsigned char* data, size_t size, QnxDecodedImage* out);
/** The first image of a GIF file. */
int QnxDecodeGif(const unsigned char* data, size_t size, QnxDecodedImage* out);

void QnxFreeDecodedImage(QnxDecodedImage* image);

#ifdef __cplusplus
}
#endif

#endif
