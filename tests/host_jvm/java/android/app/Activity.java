package android.app;

// The Android activity base class, for hosts that declare their static
// activity field with this type. Nothing of it is used.
public class Activity {}
