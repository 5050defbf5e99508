// Keeps the replay library non-empty until the tool has its sources.
