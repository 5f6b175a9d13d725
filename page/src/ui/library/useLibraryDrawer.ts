import { useEffect, useRef, useState } from "react";

/** Whether a key press asks to save to the library: Cmd/Ctrl+S, in fields too. */
export function isSaveKey(event: {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}): boolean {
  return (
    (event.metaKey || event.ctrlKey) &&
    !event.altKey &&
    !event.shiftKey &&
    event.key.toLowerCase() === "s"
  );
}

/** The library drawer's state: open or not, and whether its save form shows. */
export interface LibraryDrawerState {
  open: boolean;
  saving: boolean;
  /** How many times the save form was opened, so a new opening starts a fresh form. */
  formKey: number;
  toggle: () => void;
  close: () => void;
  openSaveForm: () => void;
  closeSaveForm: () => void;
}

/**
 * The drawer's state, and Cmd/Ctrl+S anywhere on the page opening it with its save form
 * (the browser's own save-page dialog never opens).
 */
export function useLibraryDrawer(): LibraryDrawerState {
  const [open, setOpen] = useState(false);
  const [saving, setSaving] = useState(false);
  const [formKey, setFormKey] = useState(0);
  // A form already open keeps what was typed into it.
  const savingNow = useRef(saving);
  savingNow.current = saving;
  const openSaveForm = useRef(() => {
    setOpen(true);
    if (savingNow.current) return;
    setSaving(true);
    setFormKey((key) => key + 1);
  }).current;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isSaveKey(event)) return;
      event.preventDefault();
      openSaveForm();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
  return {
    open,
    saving,
    formKey,
    toggle: () => setOpen((current) => !current),
    close: () => setOpen(false),
    openSaveForm,
    closeSaveForm: () => setSaving(false),
  };
}
