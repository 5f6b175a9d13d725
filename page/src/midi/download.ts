/** Offers bytes to the user as a browser download named `fileName` (used only outside the plug-in). */
export function downloadFile(
  bytes: Uint8Array<ArrayBuffer>,
  fileName: string,
): void {
  const url = URL.createObjectURL(new Blob([bytes], { type: "audio/midi" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  // Some browsers read the address after click() returns, so it is released later.
  setTimeout(() => URL.revokeObjectURL(url), 2000);
}
