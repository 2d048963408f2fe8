alter table innstill add column if not exists IN_AUTO_SMS_START timestamp;
