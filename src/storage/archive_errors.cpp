/*
 * Translates errno values and the member decoder's results into the archive and loose-file codes,
 * and such codes into readable text. The functions hold no state and leave gArchive.error alone;
 * the caller stores the result, as ReadMember does with MapDecoderResult's.
 */
#include <cerrno>

#include "storage/archive_parts.h"

namespace glozmu {

// A missing folder also gives ENOENT and so counts as file not found; ENOTDIR arises when a plain
// file stands where the path needs a folder.
int32_t OpenErrorCode(int error) {
  switch (error) {
    case ENOENT:
      return kArchiveFileNotFound;
    case ENOTDIR:
      return kIoPathNotFound;
    case EACCES:
    case EPERM:
      return kIoAccessDenied;
    default:
      return kIoReadError;
  }
}

int32_t MapDecoderResult(int32_t result) {
  switch (result) {
    case kDecodeUnusableSeekPoint:
      return kArchiveDecoderFailed;
    case kDecodeInputExhausted:
      return kArchiveInputExhausted;
    case kDecodeInvalidData:
      return kArchiveInvalidData;
    case kDecodeNotDeflated:
      return kArchiveUnsupportedMethod;
    // Codes without a case pass unchanged, so kDecodeOutOfMemory reaches gArchive.error as it is
    // and DescribeArchiveError needs its own case for it.
    default:
      return result;
  }
}

// Archive, loose-file and decoder codes meet in this one switch, so their values must stay
// distinct or it will not compile.
std::string DescribeArchiveError(int32_t error) {
  const char* text;
  switch (error) {
    case 0:
      text = "no error";
      break;
    case kArchiveFileNotFound:
      text = "no such file";
      break;
    case kIoPathNotFound:
      text = "a folder on the way is not a folder";
      break;
    case kIoAccessDenied:
      text = "permission denied";
      break;
    case kIoReadError:
      text = "read error";
      break;
    case kIoFileNotOpen:
      text = "the file was never opened";
      break;
    case kArchiveEntryOutOfMemory:
      text = "out of memory while adding a member or a seek point";
      break;
    case kArchiveRecordOutOfMemory:
      text = "out of memory while opening the archive";
      break;
    case kArchiveNotOpen:
      text = "the file is not open";
      break;
    case kArchiveSeekBeyondEnd:
      text = "seek beyond the end of the member";
      break;
    case kArchiveBadSignature:
      text = "not a ZIP archive, or damaged: a member header has an unknown signature";
      break;
    case kArchiveNameTooLong:
      text = "a member name is longer than 255 characters";
      break;
    case kArchiveExtraTooLong:
      text = "a member's extra field is longer than 255 bytes";
      break;
    case kArchiveDecoderFailed:
      text = "a seek point of the index cannot be used";
      break;
    case kArchiveInputExhausted:
      text = "the member's compressed data ends early";
      break;
    case kArchiveInvalidData:
      text = "the member's compressed data is damaged";
      break;
    case kArchiveUnsupportedMethod:
      text = "the member's compression method is not supported";
      break;
    case kArchiveBadComment:
      text = "the archive comment is not a seek index (it does not start with \"OMZ\")";
      break;
    case kDecodeOutOfMemory:
      text = "out of memory while decoding";
      break;
    default:
      text = "unknown error";
      break;
  }
  // The number tells apart codes that share the text "unknown error".
  return std::string(text) + " (error " + std::to_string(error) + ")";
}

}  // namespace glozmu
