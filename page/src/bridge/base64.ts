// fromCharCode takes one argument per byte; slices keep a large file from
// exceeding the engine's argument limit.
const sliceLength = 32768;

/** Standard base64 text of the bytes (RFC 4648, "=" padding, no line breaks); empty bytes give "". */
export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let i = 0; i < bytes.length; i += sliceLength) {
    binary += String.fromCharCode(...bytes.subarray(i, i + sliceLength));
  }
  return btoa(binary);
}

/** The bytes of standard base64 text; null when the text is not base64. */
export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> | null {
  let binary: string;
  try {
    binary = atob(text);
  } catch {
    return null;
  }
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
