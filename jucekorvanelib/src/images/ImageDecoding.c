/* PNG, JPEG and GIF decoding with the libraries' own error protocols. Each of the PNG and JPEG
 * decoders keeps all it changes after its setjmp in a job structure of its caller, so those values
 * are defined when an error jumps back (only objects local to the function that called setjmp are
 * not); giflib answers its errors by return values. */

#include "ImageDecoding.h"

#include <setjmp.h>
#include <stdio.h> /* before jpeglib.h, which uses FILE */
#include <stdlib.h>
#include <string.h>

#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#if defined(__GNUC__)
#define QNX_NOINLINE __attribute__((noinline))
#else
#define QNX_NOINLINE
#endif

static void SetMessage(QnxDecodedImage* out, const char* prefix, const char* text)
{
    snprintf(out->message, sizeof(out->message), "%s%.160s", prefix, text != NULL ? text : "");
}

static int SizeIsAccepted(size_t width, size_t height)
{
    return width > 0 && height > 0 && width <= kQnxImageMaxSide && height <= kQnxImageMaxSide
        && width * height <= (size_t)kQnxImageMaxPixels;
}

enum QnxImageKind QnxImageKindOf(const unsigned char* data, size_t size)
{
    static const unsigned char png[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (data == NULL)
        return kQnxImageUnknown;
    /* A PNG cut inside its signature is still a PNG: the decoder says it is damaged. */
    if (size >= 4 && memcmp(data, png, size < 8 ? size : 8) == 0)
        return kQnxImagePng;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return kQnxImageJpeg;
    if (size >= 6 && (memcmp(data, "GIF87a", 6) == 0 || memcmp(data, "GIF89a", 6) == 0))
        return kQnxImageGif;
    return kQnxImageUnknown;
}

void QnxFreeDecodedImage(QnxDecodedImage* image)
{
    if (image == NULL)
        return;
    free(image->pixels);
    image->pixels = NULL;
    image->width = image->height = 0;
}

/* ----- PNG ------------------------------------------------------------------------------------ */

typedef struct PngJob
{
    const unsigned char* data;
    size_t size;
    size_t offset;
    png_structp png;
    png_infop info;
    unsigned char* pixels;
    png_bytep* rows;
    QnxDecodedImage* out;
} PngJob;

static void PngError(png_structp png, png_const_charp message)
{
    PngJob* job = (PngJob*)png_get_error_ptr(png);
    SetMessage(job->out, "damaged PNG: ", message);
    png_longjmp(png, 1);
}

static void PngWarning(png_structp png, png_const_charp message)
{
    (void)png;
    (void)message;
}

static void PngRead(png_structp png, png_bytep target, size_t length)
{
    PngJob* job = (PngJob*)png_get_io_ptr(png);
    if (length > job->size - job->offset)
        png_error(png, "the file ends inside the image");
    memcpy(target, job->data + job->offset, length);
    job->offset += length;
}

/* Everything after the jump target of RunPngJob: its own locals are never seen after a jump. */
static QNX_NOINLINE int ReadPngImage(PngJob* job)
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colour = 0;
    png_uint_32 row = 0;
    png_set_read_fn(job->png, job, PngRead);
    png_set_user_limits(job->png, kQnxImageMaxSide, kQnxImageMaxSide);
    png_set_chunk_malloc_max(job->png, 16u * 1024u * 1024u);
    png_read_info(job->png, job->info);
    png_get_IHDR(job->png, job->info, &width, &height, &depth, &colour, NULL, NULL, NULL);
    if (!SizeIsAccepted(width, height))
        png_error(job->png, "the image is too large");
    job->out->hasAlpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(job->png, job->info, PNG_INFO_tRNS) != 0;
    png_set_expand(job->png);
    png_set_strip_16(job->png);
    png_set_gray_to_rgb(job->png);
    png_set_filler(job->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    if (png_get_rowbytes(job->png, job->info) != (size_t)width * 4)
        png_error(job->png, "unexpected pixel layout");
    job->pixels = (unsigned char*)malloc((size_t)width * height * 4);
    job->rows = (png_bytep*)malloc(sizeof(png_bytep) * height);
    if (job->pixels == NULL || job->rows == NULL)
        png_error(job->png, "out of memory");
    for (row = 0; row < height; ++row)
        job->rows[row] = job->pixels + (size_t)row * width * 4;
    png_read_image(job->png, job->rows);
    /* The chunks after the pixels are checked too: a file cut short is refused. */
    png_read_end(job->png, NULL);
    job->out->width = (int)width;
    job->out->height = (int)height;
    return 1;
}

static int RunPngJob(PngJob* job)
{
    if (setjmp(png_jmpbuf(job->png)) != 0)
        return 0;
    return ReadPngImage(job);
}

int QnxDecodePng(const unsigned char* data, size_t size, QnxDecodedImage* out)
{
    PngJob job;
    int decoded = 0;
    memset(out, 0, sizeof(*out));
    memset(&job, 0, sizeof(job));
    job.data = data;
    job.size = data != NULL ? size : 0;
    job.out = out;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, PngError, PngWarning);
    if (job.png != NULL)
        job.info = png_create_info_struct(job.png);
    if (job.png == NULL || job.info == NULL)
    {
        SetMessage(out, "out of memory", NULL);
        png_destroy_read_struct(job.png != NULL ? &job.png : NULL, NULL, NULL);
        return 0;
    }
    decoded = RunPngJob(&job);
    png_destroy_read_struct(&job.png, &job.info, NULL);
    free(job.rows);
    if (decoded)
    {
        out->pixels = job.pixels;
        out->message[0] = '\0';
        return 1;
    }
    free(job.pixels);
    out->width = out->height = out->hasAlpha = 0;
    return 0;
}

/* ----- JPEG ----------------------------------------------------------------------------------- */

typedef struct JpegErrors
{
    struct jpeg_error_mgr base; /* first: libjpeg sees only this part */
    jmp_buf jump;
    int damaged;
    char text[JMSG_LENGTH_MAX];
} JpegErrors;

typedef struct JpegJob
{
    const unsigned char* data;
    size_t size;
    struct jpeg_decompress_struct info;
    JpegErrors errors;
    unsigned char* pixels;
    QnxDecodedImage* out;
} JpegJob;

static void JpegErrorExit(j_common_ptr info)
{
    JpegErrors* errors = (JpegErrors*)info->err;
    (*info->err->format_message)(info, errors->text);
    longjmp(errors->jump, 1);
}

/* Warnings are not printed; those that mean the data is damaged refuse the image. */
static void JpegEmitMessage(j_common_ptr info, int level)
{
    JpegErrors* errors = (JpegErrors*)info->err;
    if (level >= 0)
        return;
    info->err->num_warnings++;
    switch (info->err->msg_code)
    {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        if (!errors->damaged)
            (*info->err->format_message)(info, errors->text);
        errors->damaged = 1;
        break;
    default:
        break;
    }
}

static void JpegOutputMessage(j_common_ptr info)
{
    (void)info;
}

static QNX_NOINLINE int ReadJpegImage(JpegJob* job)
{
    size_t stride = 0;
    jpeg_create_decompress(&job->info);
    jpeg_mem_src(&job->info, job->data, (unsigned long)job->size);
    jpeg_read_header(&job->info, TRUE);
    if (!SizeIsAccepted(job->info.image_width, job->info.image_height))
    {
        snprintf(job->errors.text, sizeof(job->errors.text), "the image is too large");
        return 0;
    }
    job->info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&job->info);
    if (job->info.output_components != 4)
    {
        snprintf(job->errors.text, sizeof(job->errors.text), "unexpected pixel layout");
        return 0;
    }
    stride = (size_t)job->info.output_width * 4;
    job->pixels = (unsigned char*)malloc(stride * job->info.output_height);
    if (job->pixels == NULL)
    {
        snprintf(job->errors.text, sizeof(job->errors.text), "out of memory");
        return 0;
    }
    while (job->info.output_scanline < job->info.output_height && !job->errors.damaged)
    {
        JSAMPROW row = job->pixels + stride * job->info.output_scanline;
        if (jpeg_read_scanlines(&job->info, &row, 1) != 1)
            break;
    }
    if (job->errors.damaged || job->info.output_scanline < job->info.output_height)
    {
        if (!job->errors.damaged)
            snprintf(job->errors.text, sizeof(job->errors.text), "the file ends inside the image");
        return 0;
    }
    jpeg_finish_decompress(&job->info);
    if (job->errors.damaged)
        return 0;
    job->out->width = (int)job->info.output_width;
    job->out->height = (int)job->info.output_height;
    return 1;
}

static int RunJpegJob(JpegJob* job)
{
    if (setjmp(job->errors.jump) != 0)
        return 0;
    return ReadJpegImage(job);
}

int QnxDecodeJpeg(const unsigned char* data, size_t size, QnxDecodedImage* out)
{
    JpegJob job;
    int decoded = 0;
    memset(out, 0, sizeof(*out));
    memset(&job, 0, sizeof(job));
    if (data == NULL || size == 0)
    {
        SetMessage(out, "damaged JPEG: ", "the file is empty");
        return 0;
    }
    job.data = data;
    job.size = size;
    job.out = out;
    job.info.err = jpeg_std_error(&job.errors.base);
    job.errors.base.error_exit = JpegErrorExit;
    job.errors.base.emit_message = JpegEmitMessage;
    job.errors.base.output_message = JpegOutputMessage;
    decoded = RunJpegJob(&job);
    jpeg_destroy_decompress(&job.info);
    if (decoded)
    {
        out->pixels = job.pixels;
        return 1;
    }
    free(job.pixels);
    out->width = out->height = 0;
    SetMessage(out, "damaged JPEG: ", job.errors.text);
    return 0;
}

/* ----- GIF ------------------------------------------------------------------------------------ */

/* giflib refuses an LZW code size beyond 8 bits and any code past its 4,096-entry table. The
 * first image of the file is decoded, with the transparent colour of the graphic control
 * extension before it, as the toolkit's own reader did. */

typedef struct GifSource
{
    const unsigned char* data;
    size_t size;
    size_t offset;
} GifSource;

static int GifRead(GifFileType* gif, GifByteType* target, int length)
{
    GifSource* source = (GifSource*)gif->UserData;
    size_t count = length > 0 ? (size_t)length : 0;
    if (count > source->size - source->offset)
        count = source->size - source->offset;
    memcpy(target, source->data + source->offset, count);
    source->offset += count;
    return (int)count;
}

static const char* GifError(const GifFileType* gif)
{
    const char* text = GifErrorString(gif->Error);
    return text != NULL ? text : "unknown error";
}

/* The pixels of the image whose descriptor comes next; 0 with the message set on refusal. */
static int ReadGifImage(GifFileType* gif, int transparent, QnxDecodedImage* out)
{
    static const int passStart[4] = {0, 4, 2, 1};
    static const int passStep[4] = {8, 8, 4, 2};
    const ColorMapObject* map = NULL;
    GifPixelType* indices = NULL;
    size_t width = 0;
    size_t height = 0;
    size_t i = 0;
    int pass = 0;
    int row = 0;
    if (DGifGetImageDesc(gif) == GIF_ERROR)
    {
        SetMessage(out, "damaged GIF: ", GifError(gif));
        return 0;
    }
    width = (size_t)gif->Image.Width;
    height = (size_t)gif->Image.Height;
    if (gif->Image.Width <= 0 || gif->Image.Height <= 0 || !SizeIsAccepted(width, height))
    {
        SetMessage(out, "damaged GIF: ", width == 0 || height == 0 ? "the image is empty" : "the image is too large");
        return 0;
    }
    map = gif->Image.ColorMap != NULL ? gif->Image.ColorMap : gif->SColorMap;
    indices = (GifPixelType*)malloc(width * height);
    out->pixels = (unsigned char*)malloc(width * height * 4);
    if (indices == NULL || out->pixels == NULL)
    {
        free(indices);
        SetMessage(out, "out of memory", NULL);
        return 0;
    }
    /* An interlaced image comes in four passes over the rows. */
    for (pass = gif->Image.Interlace ? 0 : 3; pass < 4; ++pass)
        for (row = gif->Image.Interlace ? passStart[pass] : 0; row < (int)height;
             row += gif->Image.Interlace ? passStep[pass] : 1)
            if (DGifGetLine(gif, indices + (size_t)row * width, (int)width) == GIF_ERROR)
            {
                free(indices);
                SetMessage(out, "damaged GIF: ", GifError(gif));
                return 0;
            }
    for (i = 0; i < width * height; ++i)
    {
        unsigned char* pixel = out->pixels + i * 4;
        const int index = indices[i];
        if (map != NULL && index < map->ColorCount)
        {
            pixel[0] = map->Colors[index].Red;
            pixel[1] = map->Colors[index].Green;
            pixel[2] = map->Colors[index].Blue;
        }
        else
            pixel[0] = pixel[1] = pixel[2] = 0;
        pixel[3] = index == transparent ? 0 : 0xFF;
    }
    free(indices);
    out->width = (int)width;
    out->height = (int)height;
    out->hasAlpha = transparent >= 0;
    return 1;
}

int QnxDecodeGif(const unsigned char* data, size_t size, QnxDecodedImage* out)
{
    GifSource source;
    GifFileType* gif = NULL;
    int error = 0;
    int transparent = -1;
    int decoded = 0;
    memset(out, 0, sizeof(*out));
    source.data = data;
    source.size = data != NULL ? size : 0;
    source.offset = 0;
    gif = DGifOpen(&source, GifRead, &error);
    if (gif == NULL)
    {
        const char* text = GifErrorString(error);
        SetMessage(out, "damaged GIF: ", text != NULL ? text : "unknown error");
        return 0;
    }
    for (;;)
    {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
        {
            SetMessage(out, "damaged GIF: ", GifError(gif));
            break;
        }
        if (record == IMAGE_DESC_RECORD_TYPE)
        {
            decoded = ReadGifImage(gif, transparent, out);
            break;
        }
        if (record == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* block = NULL;
            int failed = DGifGetExtension(gif, &code, &block) == GIF_ERROR;
            /* A graphic control block: its length (4), flags, delay (2 bytes), transparent index. */
            if (!failed && code == GRAPHICS_EXT_FUNC_CODE && block != NULL && block[0] >= 4)
                transparent = (block[1] & 1) != 0 ? block[4] : -1;
            while (!failed && block != NULL)
                failed = DGifGetExtensionNext(gif, &block) == GIF_ERROR;
            if (failed)
            {
                SetMessage(out, "damaged GIF: ", GifError(gif));
                break;
            }
            continue;
        }
        SetMessage(out, "damaged GIF: ", "the file holds no image");
        break;
    }
    DGifCloseFile(gif, &error);
    if (decoded)
    {
        out->message[0] = '\0';
        return 1;
    }
    free(out->pixels);
    out->pixels = NULL;
    out->width = out->height = out->hasAlpha = 0;
    return 0;
}
