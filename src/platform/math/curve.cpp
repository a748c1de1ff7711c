namespace rf {}
