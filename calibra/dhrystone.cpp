// The workload.
